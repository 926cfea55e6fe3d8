// Buffered output to a file descriptor: large writes, no per-line syscalls,
// constant memory whatever the amount written.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace bdt::ntp {

class OutputSink {
 public:
  explicit OutputSink(int fd, size_t buffer_bytes = size_t{1} << 20);
  ~OutputSink();  // flushes; errors there are lost, so call flush() first
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  void write(std::string_view text);

  // Writes out everything buffered; throws ntp::Error if the write fails.
  void flush();

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  char* next_;
  char* end_;
};

}  // namespace bdt::ntp
