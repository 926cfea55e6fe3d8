#include "tools/text/table_writer.h"

#include <algorithm>
#include <thread>

#include "tools/text/value_format.h"

namespace bdt::text {
namespace {

constexpr size_t kRowsPerBlock = 8192;
constexpr unsigned kMaxThreads = 8;  // beyond this the single writer is the limit

}  // namespace

TableWriter::TableWriter(OutputSink& out, TableFormat format, ValueStyle style, uint32_t columns,
                         unsigned threads)
    : out_(out),
      format_(format),
      style_(style),
      columns_(columns),
      threads_(threads != 0 ? threads
                            : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads)),
      round_rows_(threads_ * kRowsPerBlock),
      texts_(threads_) {
  pending_.reserve(round_rows_ * columns_);
}

void TableWriter::header(const std::vector<std::string>& names) {
  out_.write(table_line(names, format_));
}

void TableWriter::row(std::span<const uint32_t> bits) {
  pending_.insert(pending_.end(), bits.begin(), bits.end());
  if (pending_.size() == round_rows_ * columns_) finish();
}

void TableWriter::finish() {
  const size_t rows = pending_.size() / columns_;
  const size_t blocks = std::min<size_t>(threads_, (rows + kRowsPerBlock - 1) / kRowsPerBlock);
  auto format_block = [&](size_t b) {
    const size_t first = b * kRowsPerBlock, count = std::min(kRowsPerBlock, rows - first);
    texts_[b].clear();
    append_rows(texts_[b], std::span(pending_).subspan(first * columns_, count * columns_),
                columns_, format_, style_);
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
                 TableFormat format, ValueStyle style) {
  const char separator = field_separator(format);
  const size_t start = text.size();
  text.resize(start + words.size() * (kMaxValueChars + 1));
  char* p = text.data() + start;
  for (size_t i = 0; i < words.size(); ++i) {
    p = style == ValueStyle::hex ? format_hex(p, words[i]) : format_decimal(p, words[i]);
    *p++ = (i + 1) % columns == 0 ? '\n' : separator;
  }
  text.resize(static_cast<size_t>(p - text.data()));
}

}  // namespace bdt::text
