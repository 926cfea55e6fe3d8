// Sequential reading of an input text file in large blocks. Lines end at
// line feeds; any byte may occur. The block in memory is followed by a zero
// byte, so that a scanner can run over it without checking its end at every
// byte: reaching that byte at end() means "refill, then look again".
//
// Line numbers are only needed for diagnostics, so they are not kept byte
// by byte: line() counts the line feeds passed since it was last asked (and
// those of each block as it is dropped).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace bdt {

class TextFile {
 public:
  static constexpr int kEnd = -1;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // Bytes read from the file at a time: small enough to stay in the
  // second-level cache while they are scanned.
  static constexpr size_t kBlockSize = 256 * 1024;

  // Opens `name` for reading; on failure `error()` holds the system's reason.
  // A smaller block size is for tests of the scanners at block ends; it
  // must exceed any line next_line() is to read.
  bool open(const char* name, size_t block_size = kBlockSize);
  // Reads `bytes` (copied) as if they were the whole file `name`, so that a
  // harness can run a reader many times without touching the disk.
  void open_bytes(const char* name, std::string_view bytes);
  void close();
  const char* name() const { return name_.c_str(); }

  // Next byte (0..255) or kEnd. A failed read also ends the input and sets
  // error(): readers check it whenever they meet kEnd.
  int get() {
    if (pos_ == end_ && !refill()) return kEnd;
    return static_cast<unsigned char>(*pos_++);
  }
  int peek() {
    if (pos_ == end_ && !refill()) return kEnd;
    return static_cast<unsigned char>(*pos_);
  }

  // The unread bytes of the block in memory, [cursor(), end()), with a zero
  // byte at end(), 80 readable bytes from any byte up to it and 16 before the
  // first. A
  // scanner moves on with advance_to(p), p <= end().
  const char* cursor() const { return pos_; }
  const char* end() const { return end_; }
  void advance_to(const char* p) { pos_ = p; }

  // Appends the bytes before the next one for which `stop` holds (or the
  // end of the file) to `out`; false once `out` would pass `limit` bytes
  // (it then holds the first `limit`). `stop` must hold for the line feed.
  template <typename Stop>
  bool take_until(std::string& out, size_t limit, Stop stop) {
    for (;;) {
      if (pos_ == end_ && !refill()) return true;
      const char* i = pos_;
      while (i < end_ && !stop(static_cast<unsigned char>(*i))) ++i;
      const size_t n = static_cast<size_t>(i - pos_);
      if (out.size() + n > limit) {  // keep what fits, for the diagnostic
        const size_t room = limit - out.size();
        out.append(pos_, room);
        pos_ += room;
        return false;
      }
      out.append(pos_, n);
      pos_ = i;
      if (i < end_) return true;
    }
  }

  // Hands the bytes before the next one for which `stop` holds (or the end
  // of the file) to `take`, in pieces of string_view, keeping none.
  template <typename Stop, typename Take>
  void take_pieces_until(Stop stop, Take take) {
    for (;;) {
      if (pos_ == end_ && !refill()) return;
      const char* i = pos_;
      while (i < end_ && !stop(static_cast<unsigned char>(*i))) ++i;
      take(std::string_view(pos_, static_cast<size_t>(i - pos_)));
      pos_ = i;
      if (i < end_) return;
    }
  }

  // Passes over the bytes for which `skip` holds.
  template <typename Skip>
  void skip_while(Skip skip) {
    for (;;) {
      if (pos_ == end_ && !refill()) return;
      while (pos_ < end_) {
        if (!skip(static_cast<unsigned char>(*pos_))) return;
        ++pos_;
      }
    }
  }

  enum class LineRead { line, end_of_file, too_long };
  // The rest of the current line in `line` (the line feed excluded, a
  // carriage return just before it dropped), valid until the next read.
  // A line longer than `limit` bytes is not read: too_long, with its first
  // `limit` bytes in `line` and the position left at its start. `limit`
  // must be well below the block size.
  LineRead next_line(std::string_view& line, size_t limit);

  // Skips to just after the next line feed (or to the end of the file).
  void skip_line() {
    if (pos_ < end_ && *pos_ == '\n') {  // mostly the next byte already
      ++pos_;
      return;
    }
    skip_past_line_feed();
  }

  // 1-based number of the line the next byte belongs to.
  long line() const;
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  // Keeps [keep, end()) at the start of the block and reads more after it;
  // false at the end of the file (or on a read error) or when the block is
  // full of kept bytes.
  bool refill_keeping(const char* keep);
  bool refill() { return refill_keeping(end_); }
  void skip_past_line_feed();
  void count_lines_before(const char* p) const;
  char* data();  // where the block's data starts

  int fd_ = -1;
  std::string name_;
  std::string error_;
  std::unique_ptr<char[]> block_;
  size_t capacity_ = 0;  // bytes the block holds, the zero byte not counted
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  // Line feeds before `counted_`, which lies between the block's start and pos_.
  mutable const char* counted_ = nullptr;
  mutable long line_feeds_ = 0;
};

}  // namespace bdt
