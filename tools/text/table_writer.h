// Rows as CSV or TSV text: a header line of column names, then one line per
// row, values as shortest decimals or as hex bit patterns.
//
// Shortest-decimal formatting costs far more than reading, so rows are
// collected in blocks that several threads format at once; the text still
// reaches the sink in row order, and memory stays bounded by one round of
// blocks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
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

  void header(const std::vector<std::string>& names);
  void row(std::span<const uint32_t> bits);  // bits.size() == columns
  // Writes the rows still collected; call before flushing the sink.
  void finish();

 private:
  OutputSink& out_;
  TableFormat format_;
  ValueStyle style_;
  uint32_t columns_;
  unsigned threads_;
  size_t round_rows_;
  std::vector<uint32_t> pending_;   // rows not yet formatted
  std::vector<std::string> texts_;  // one per block of a round
};

// Appends the rows in `words` (row-major, `columns` per row) as text lines.
void append_rows(std::string& text, std::span<const uint32_t> words, uint32_t columns,
                 TableFormat format, ValueStyle style);

}  // namespace bdt::text
