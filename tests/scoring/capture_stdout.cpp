/*
 * Redirects file descriptor 1 itself, so writes that bypass stdio are caught too.
 */
#include "tests/scoring/capture_stdout.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace bdt::test {

std::string capture_stdout(const std::function<void()>& body) {
  std::fflush(stdout);
  FILE* sink = std::tmpfile();
  if (!sink) throw std::runtime_error("no temporary file for standard output");
  const int saved = dup(1);
  dup2(fileno(sink), 1);
  body();
  // Text still buffered must leave while descriptor 1 points at the sink, or it would reach the
  // real output.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);

  std::string text;
  std::rewind(sink);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;) text.append(buffer, n);
  std::fclose(sink);
  return text;
}

}  // namespace bdt::test
