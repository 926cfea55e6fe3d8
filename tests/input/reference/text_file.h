// Part of the straightforward reference readers (reference_readers.h).
// Sequential reading of an input text file in large blocks, with the line
// number kept for diagnostics. Lines end at line feeds; any byte may occur.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bdt::test::reference {

class TextFile {
 public:
  static constexpr int kEnd = -1;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // Opens `name` for reading; on failure `error()` holds the system's reason.
  bool open(const char* name);
  // Reads `bytes` (copied) as if they were the whole file `name`, so that a
  // harness can run a reader many times without touching the disk.
  void open_bytes(const char* name, std::string_view bytes);
  void close();
  const char* name() const { return name_.c_str(); }

  // Next byte (0..255) or kEnd. A failed read also ends the input and sets
  // error(): readers check it whenever they meet kEnd.
  int get() {
    if (pos_ == end_ && !refill()) return kEnd;
    const int c = static_cast<unsigned char>(buffer_[pos_++]);
    if (c == '\n') ++line_;
    return c;
  }
  int peek() {
    if (pos_ == end_ && !refill()) return kEnd;
    return static_cast<unsigned char>(buffer_[pos_]);
  }

  // Appends the bytes before the next one for which `stop` holds (or the
  // end of the file) to `out`; false once `out` would pass `limit` bytes
  // (it then holds the first `limit`). `stop` must hold for the line feed.
  template <typename Stop>
  bool take_until(std::string& out, size_t limit, Stop stop) {
    for (;;) {
      if (pos_ == end_ && !refill()) return true;
      size_t i = pos_;
      while (i < end_ && !stop(static_cast<unsigned char>(buffer_[i]))) ++i;
      if (out.size() + (i - pos_) > limit) {  // keep what fits, for the diagnostic
        const size_t room = limit - out.size();
        out.append(buffer_.data() + pos_, room);
        pos_ += room;
        return false;
      }
      out.append(buffer_.data() + pos_, i - pos_);
      pos_ = i;
      if (i < end_) return true;
    }
  }

  // Passes over the bytes for which `skip` holds, counting line feeds.
  template <typename Skip>
  void skip_while(Skip skip) {
    for (;;) {
      if (pos_ == end_ && !refill()) return;
      while (pos_ < end_) {
        const int c = static_cast<unsigned char>(buffer_[pos_]);
        if (!skip(c)) return;
        if (c == '\n') ++line_;
        ++pos_;
      }
    }
  }

  // Reads the rest of the current line, keeping at most `keep` bytes of it
  // (the line feed excluded, a carriage return just before it dropped).
  // False when the file has no more lines.
  bool read_line(std::string& out, size_t keep);

  // Skips to just after the next line feed (or to the end of the file).
  void skip_line();

  // 1-based number of the line the next byte belongs to.
  long line() const { return line_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  bool refill();

  int fd_ = -1;
  std::string name_;
  std::string error_;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  long line_ = 1;
};

}  // namespace bdt::test::reference
