#include "input/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bdt {

namespace {
// After the data: the zero byte, and room for scanners that read up to 80
// bytes from any byte before it (free_format.cpp, short_number.h).
constexpr size_t kPadding = 96;
// Before the data: room for scanners that read the sixteen bytes ending at
// a byte (number_token.h).
constexpr size_t kFrontPadding = 16;

long count_line_feeds(const char* from, const char* to) {
  long n = 0;
  while (const void* feed = std::memchr(from, '\n', static_cast<size_t>(to - from))) {
    ++n;
    from = static_cast<const char*>(feed) + 1;
  }
  return n;
}
}  // namespace

TextFile::~TextFile() { close(); }

char* TextFile::data() { return block_.get() + kFrontPadding; }

bool TextFile::open(const char* name, size_t block_size) {
  close();
  name_ = name;
  error_.clear();
  fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  capacity_ = block_size > 0 ? block_size : 1;
  block_.reset(new char[kFrontPadding + capacity_ + kPadding]());
  pos_ = end_ = counted_ = data();
  return true;
}

void TextFile::open_bytes(const char* name, std::string_view bytes) {
  close();
  name_ = name;
  error_.clear();
  capacity_ = bytes.size();
  block_.reset(new char[kFrontPadding + capacity_ + kPadding]());
  bytes.copy(data(), bytes.size());
  pos_ = counted_ = data();
  end_ = pos_ + capacity_;  // fd_ stays closed: a refill then reports the end
}

void TextFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  block_.reset();
  capacity_ = 0;
  pos_ = end_ = counted_ = nullptr;
  line_feeds_ = 0;
}

void TextFile::count_lines_before(const char* p) const {
  line_feeds_ += count_line_feeds(counted_, p);
  counted_ = p;
}

long TextFile::line() const {
  count_lines_before(pos_);
  return line_feeds_ + 1;
}

bool TextFile::refill_keeping(const char* keep) {
  if (fd_ < 0) return false;
  count_lines_before(keep);
  const size_t kept = static_cast<size_t>(end_ - keep);
  if (kept == capacity_) return false;
  char* block = data();
  std::memmove(block, keep, kept);
  pos_ = block + (pos_ - keep);
  counted_ = block;
  size_t filled = kept;
  bool more = true;
  for (;;) {
    const ssize_t n = ::read(fd_, block + kept, capacity_ - kept);
    if (n > 0) {
      filled += static_cast<size_t>(n);
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    more = false;
    break;
  }
  block[filled] = '\0';
  end_ = block + filled;
  return more;
}

TextFile::LineRead TextFile::next_line(std::string_view& line, size_t limit) {
  size_t searched = 0;  // bytes of the line already known to hold no line feed
  for (;;) {
    const size_t have = static_cast<size_t>(end_ - pos_);
    const void* feed = std::memchr(pos_ + searched, '\n', have - searched);
    size_t length = feed ? static_cast<size_t>(static_cast<const char*>(feed) - pos_) : have;
    if (length > limit) {
      line = std::string_view(pos_, limit);
      return LineRead::too_long;
    }
    if (!feed) {
      searched = have;
      // The limit is far below the block size, so a refill has room.
      if (refill_keeping(pos_)) continue;
      if (pos_ == end_) return LineRead::end_of_file;
      length = static_cast<size_t>(end_ - pos_);  // a last line without a line feed
    }
    const char* next = pos_ + length + (feed ? 1 : 0);
    if (length > 0 && pos_[length - 1] == '\r') --length;
    line = std::string_view(pos_, length);
    pos_ = next;
    return LineRead::line;
  }
}

void TextFile::skip_past_line_feed() {
  for (;;) {
    if (const void* feed = std::memchr(pos_, '\n', static_cast<size_t>(end_ - pos_))) {
      pos_ = static_cast<const char*>(feed) + 1;
      return;
    }
    pos_ = end_;
    if (!refill()) return;
  }
}

}  // namespace bdt
