/*
 * Collects text in one fixed buffer and hands it to the descriptor when room runs out or flush()
 * is called.
 */
#include "tools/text/output_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace bdt::text {

OutputSink::OutputSink(int fd, size_t buffer_bytes)
    : fd_(fd),
      buffer_(new char[buffer_bytes]),
      next_(buffer_.get()),
      end_(buffer_.get() + buffer_bytes) {}

OutputSink::~OutputSink() {
  try {
    flush();
  } catch (const WriteError&) {}
}

void OutputSink::write(std::string_view text) {
  while (!text.empty()) {
    // A full buffer is emptied only once more text arrives. With 10 bytes free, a text of 25 goes
    // in as 10, then 15 after the flush.
    if (next_ == end_) flush();
    const size_t n = std::min(text.size(), static_cast<size_t>(end_ - next_));
    std::memcpy(next_, text.data(), n);
    next_ += n;
    text.remove_prefix(n);
  }
}

void OutputSink::flush() {
  const char* p = buffer_.get();
  while (p < next_) {
    const ssize_t n = ::write(fd_, p, static_cast<size_t>(next_ - p));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // Also keeps the destructor's flush from trying the same bytes again.
      next_ = buffer_.get();  // drop what cannot be written
      throw WriteError(std::string("write error: ") + std::strerror(err));
    }
    // The system may take fewer bytes than offered.
    p += n;
  }
  next_ = buffer_.get();
}

}  // namespace bdt::text
