// Report lines would drown the benchmark's own output: they go to
// /dev/null while a measured call runs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace bdt::bench {

template <typename F>
void without_stdout(F&& f) {
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  f();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
}

}  // namespace bdt::bench
