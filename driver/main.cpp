// bdteval: evaluates the boosted decision trees of treeindex.dat on the
// test sample test.dat and writes the scan results to trelvander.ntp.
// Arguments are ignored; nothing is configured.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/run_driver.h"

namespace {

// A standard descriptor that the caller left closed would be handed to the
// first file the run opens, and the report or a diagnostic would then be
// written into the ntuple file. Such a slot gets /dev/null opened for
// reading only: writes to it still fail, and no file of the run lands there.
void occupy_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int spare = open("/dev/null", O_RDONLY);
    if (spare >= 0 && spare != fd) {
      dup2(spare, fd);
      close(spare);
    }
  }
}

// The report lines are the run's result on standard output; a run whose
// report did not get there has failed.
bool report_written() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  const int error = errno;
  std::fprintf(stderr, "bdteval: cannot write the report to standard output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  return false;
}

}  // namespace

int main() {
  occupy_closed_standard_descriptors();
  const int status = bdt::run_driver();
  if (!report_written() && status == 0) return bdt::kOutputFailureStatus;
  return status;
}
