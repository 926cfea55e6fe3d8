// Buffered output to a file descriptor: large writes, no per-line syscalls,
// constant memory whatever the amount written.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace bdt::text {

// A write to the descriptor failed: "write error: " and the system's reason.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputSink {
 public:
  explicit OutputSink(int fd, size_t buffer_bytes = size_t{1} << 20);
  ~OutputSink();  // flushes; errors there are lost, so call flush() first
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  void write(std::string_view text);

  // Writes out everything buffered; throws WriteError if the write fails.
  void flush();

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  char* next_;
  char* end_;
};

}  // namespace bdt::text
