#include "tools/text/table_writer.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "tools/text/value_format.h"

namespace bdt::text {
namespace {

constexpr size_t kRowsPerBlock = 8192;
constexpr unsigned kMaxThreads = 8;  // beyond this the single writer is the limit

// The cores this process may run on, which a container or taskset may make
// fewer than the machine's.
unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace

TableWriter::TableWriter(OutputSink& out, TableFormat format, ValueStyle style, uint32_t columns,
                         unsigned threads)
    : out_(out),
      format_(format),
      style_(style),
      columns_(columns),
      threads_(threads != 0 ? threads : std::clamp(usable_cores(), 1u, kMaxThreads)),
      round_rows_(threads_ * kRowsPerBlock),
      texts_(threads_) {
  pending_.reserve(round_rows_ * columns_);
  // The text of a whole block reserved here, by this thread: the workers
  // then allocate nothing, so a tight memory limit shows at once, here,
  // and not as a failure in one of them.
  for (std::string& text : texts_) text.reserve(kRowsPerBlock * columns_ * (kMaxValueChars + 1));
}

TableWriter::~TableWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  round_started_.notify_all();
}  // the jthreads join here

void TableWriter::header(const std::vector<std::string>& names) {
  out_.write(table_line(names, format_));
}

void TableWriter::row(std::span<const uint32_t> bits) {
  pending_.insert(pending_.end(), bits.begin(), bits.end());
  if (pending_.size() == round_rows_ * columns_) finish();
}

// Made when the first round has work for them, as many as the system
// gives: a thread it cannot make (std::system_error) only means fewer.
void TableWriter::start_workers() {
  started_ = true;
  for (unsigned i = 1; i < threads_; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) { break; }
  }
}

void TableWriter::finish() {
  const size_t rows = pending_.size() / columns_;
  const size_t blocks = std::min<size_t>(threads_, (rows + kRowsPerBlock - 1) / kRowsPerBlock);
  if (blocks > 1 && !started_) start_workers();
  {
    const std::lock_guard lock(mutex_);
    rows_ = rows;
    blocks_ = blocks;
    next_block_ = 0;
    blocks_done_ = 0;
    ++round_;
  }
  if (blocks > 1 && !workers_.empty()) round_started_.notify_all();
  format_blocks();
  {
    std::unique_lock lock(mutex_);
    round_done_.wait(lock, [this] { return blocks_done_ == blocks_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  for (size_t b = 0; b < blocks; ++b) out_.write(texts_[b]);
  pending_.clear();
}

void TableWriter::work() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      round_started_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
    }
    format_blocks();
  }
}

void TableWriter::format_blocks() {
  for (;;) {
    size_t block = 0;
    {
      const std::lock_guard lock(mutex_);
      if (next_block_ >= blocks_) return;
      block = next_block_++;
    }
    try {
      format_block(block);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      last = ++blocks_done_ == blocks_;
    }
    if (last) round_done_.notify_all();
  }
}

void TableWriter::format_block(size_t b) {
  const size_t first = b * kRowsPerBlock, count = std::min(kRowsPerBlock, rows_ - first);
  texts_[b].clear();
  append_rows(texts_[b], std::span(pending_).subspan(first * columns_, count * columns_), columns_,
              format_, style_);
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
