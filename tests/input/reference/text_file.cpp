/*
 * Supplies bytes from a file or from text held in memory through one buffer. open leaves the
 * buffer empty for refill() to load block by block, while open_bytes fills it at once and leaves
 * no descriptor, so refill() reports the end. Each refill overwrites the buffer, so it must be
 * used up first.
 */
#include "tests/input/reference/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bdt::test::reference {

namespace {
constexpr size_t kBlockSize = 1 << 20;
}

TextFile::~TextFile() { close(); }

bool TextFile::open(const char* name) {
  close();
  name_ = name;
  error_.clear();
  line_ = 1;
  pos_ = end_ = 0;
  fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  buffer_.resize(kBlockSize);
  return true;
}

void TextFile::open_bytes(const char* name, std::string_view bytes) {
  close();
  name_ = name;
  error_.clear();
  line_ = 1;
  buffer_.assign(bytes.begin(), bytes.end());
  pos_ = 0;
  end_ = buffer_.size();  // fd_ stays closed: refill() then reports the end
}

void TextFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::vector<char>().swap(buffer_);
  pos_ = end_ = 0;
}

bool TextFile::refill() {
  if (fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      pos_ = 0;
      end_ = static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // errno is saved before ::close, which may change it. At a plain end error_ stays empty.
    if (n < 0) error_ = std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
}

bool TextFile::read_line(std::string& out, size_t keep) {
  out.clear();
  int c = get();
  if (c == kEnd) return false;
  for (; c != kEnd && c != '\n'; c = get()) {
    // One character beyond keep is stored to show that the line was cut. With keep 5, "abcd\rx"
    // has 6, so its '\r' is not taken for a line end.
    if (out.size() <= keep) out.push_back(static_cast<char>(c));
  }
  if (!out.empty() && out.back() == '\r' && out.size() <= keep) out.pop_back();
  if (out.size() > keep) out.resize(keep);
  return true;
}

void TextFile::skip_line() {
  for (int c = get(); c != kEnd && c != '\n'; c = get()) {}
}

}  // namespace bdt::test::reference
