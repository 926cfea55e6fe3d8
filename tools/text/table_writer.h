// Rows as CSV or TSV text: a header line of column names, then one line per
// row, values as shortest decimals or as hex bit patterns.
//
// Shortest-decimal formatting costs far more than reading, so rows are
// collected in blocks that several threads format at once; the text still
// reaches the sink in row order, and memory stays bounded by one round of
// blocks. The threads are made once, at most one per core the process may
// run on, and kept for every round; where the system gives fewer (a limit
// on processes or on memory), the writer goes on with those it got, down to
// formatting everything itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tools/text/output_sink.h"
#include "tools/text/table_format.h"

namespace bdt::text {

enum class ValueStyle { decimal, hex };

class TableWriter {
 public:
  // threads = 0: one per core, at most a few.
  TableWriter(OutputSink& out, TableFormat format, ValueStyle style, uint32_t columns,
              unsigned threads = 0);
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  void header(const std::vector<std::string>& names);
  void row(std::span<const uint32_t> bits);  // bits.size() == columns
  // Writes the rows still collected; call before flushing the sink.
  void finish();

  // Threads formatting besides the caller's, as far as they could be made.
  unsigned helpers() const { return static_cast<unsigned>(workers_.size()); }

 private:
  void start_workers();
  void work();           // a worker's loop
  void format_blocks();  // takes blocks of the round until none is left
  void format_block(size_t block);

  OutputSink& out_;
  TableFormat format_;
  ValueStyle style_;
  uint32_t columns_;
  unsigned threads_;
  size_t round_rows_;
  std::vector<uint32_t> pending_;   // rows not yet formatted
  std::vector<std::string> texts_;  // one per block of a round

  // The round being formatted, shared with the workers under mutex_.
  std::mutex mutex_;
  std::condition_variable round_started_, round_done_;
  uint64_t round_ = 0;  // counts rounds, so a worker sees each once
  size_t rows_ = 0, blocks_ = 0, next_block_ = 0, blocks_done_ = 0;
  bool stopping_ = false;
  bool started_ = false;
  std::exception_ptr failure_;  // a worker's, rethrown by finish()
  std::vector<std::jthread> workers_;
};

// Appends the rows in `words` (row-major, `columns` per row) as text lines.
void append_rows(std::string& text, std::span<const uint32_t> words, uint32_t columns,
                 TableFormat format, ValueStyle style);

}  // namespace bdt::text
