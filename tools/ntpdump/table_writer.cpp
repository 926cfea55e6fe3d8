/*
 * Collects rows as raw 32-bit words and formats them in rounds, splitting each round into blocks
 * that threads turn into text in parallel. Only the calling thread writes to the sink, in block
 * order, so the output keeps the order of the rows whatever the thread count. The caller must call
 * finish() after the last row, since row() writes only when a round is full.
 */
#include "tools/ntpdump/table_writer.h"

#include <algorithm>
#include <thread>

#include "tools/ntpdump/value_format.h"

namespace bdt::ntp {
namespace {

constexpr size_t rows_per_block = 8192;
constexpr unsigned max_threads = 8;  // beyond this the single writer is the limit

}  // namespace

// round_rows_ and texts_ are computed from threads_, and members initialise in declaration order,
// so threads_ must be declared before them. hardware_concurrency() may return 0, which the clamp
// raises to 1.
TableWriter::TableWriter(OutputSink& out, TableFormat format, ValueStyle style, uint32_t columns,
                         unsigned threads)
    : out_(out),
      style_(style),
      separator_(format == TableFormat::csv ? ',' : '\t'),
      columns_(columns),
      threads_(threads != 0 ? threads
                            : std::clamp(std::thread::hardware_concurrency(), 1u, max_threads)),
      round_rows_(threads_ * rows_per_block),
      texts_(threads_) {
  pending_.reserve(round_rows_ * columns_);
}

void TableWriter::header(const std::vector<std::string>& names) {
  std::string line;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) line += separator_;
    line += header_field(names[i], separator_ == ',' ? TableFormat::csv : TableFormat::tsv);
  }
  out_.write(line + "\n");
}

void TableWriter::row(std::span<const uint32_t> bits) {
  pending_.insert(pending_.end(), bits.begin(), bits.end());
  // The test is for equality, so each row must hold exactly columns_ words or the round could step
  // over its limit.
  if (pending_.size() == round_rows_ * columns_) finish();
}

void TableWriter::finish() {
  const size_t rows = pending_.size() / columns_;
  // Rounds up: 20000 rows on four threads make three blocks, of 8192, 8192 and 3616 rows.
  const size_t blocks = std::min<size_t>(threads_, (rows + rows_per_block - 1) / rows_per_block);
  // Each block has its own string in texts_ and only reads pending_, so the threads need no lock.
  auto format_block = [&](size_t b) {
    const size_t first = b * rows_per_block, count = std::min(rows_per_block, rows - first);
    texts_[b].clear();
    append_rows(texts_[b], std::span(pending_).subspan(first * columns_, count * columns_),
                columns_, separator_, style_);
  };
  if (blocks <= 1) {
    if (blocks == 1) format_block(0);
  } else {
    std::vector<std::jthread> workers;
    for (size_t b = 1; b < blocks; ++b) workers.emplace_back(format_block, b);
    format_block(0);
  }  // the jthreads join here
  for (size_t b = 0; b < blocks; ++b) out_.write(texts_[b]);
  pending_.clear();
}

void append_rows(std::string& text, std::span<const uint32_t> words, uint32_t columns,
                 char separator, ValueStyle style) {
  const size_t start = text.size();
  // Room for the longest value plus one separator per word; the unused tail is cut off at the end.
  text.resize(start + words.size() * (max_value_chars + 1));
  char* p = text.data() + start;
  for (size_t i = 0; i < words.size(); ++i) {
    p = style == ValueStyle::hex ? format_hex(p, words[i]) : format_decimal(p, words[i]);
    *p++ = (i + 1) % columns == 0 ? '\n' : separator;
  }
  text.resize(static_cast<size_t>(p - text.data()));
}

std::string header_field(const std::string& name, TableFormat format) {
  if (format == TableFormat::tsv) {
    std::string field = name;
    for (char& c : field) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return field;
  }
  if (name.find_first_of(",\"\r\n") == std::string::npos) return name;
  std::string field = "\"";
  // The name x"y,z becomes "x""y,z".
  for (char c : name) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

}  // namespace bdt::ntp
