// bdteval: evaluates the boosted decision trees of treeindex.dat on the
// test sample test.dat and writes the scan results to trelvander.ntp.
// Arguments are ignored, but for requests of help and of the version.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bdteval/version.h"
#include "driver/command_line.h"
#include "driver/run_driver.h"
#include "input/input_failure.h"
#include "output/report_line.h"
#include "output/temporary_cleanup.h"
#include "state/huge_pages.h"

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

// An allocation that fails ends the run where it happens, with one line:
// an exception thrown then could itself find no memory. Nothing was
// renamed, so the previous file stays; the temporary file is removed, and
// the process ends without running the destructors of a library caught in
// the middle of its work.
[[noreturn]] void out_of_memory() {
  std::fputs("bdteval: out of memory: the run was stopped; trelvander.ntp is left as it was\n",
             stderr);
  (void)bdt::remove_temporary();
  std::fflush(stdout);
  std::_Exit(bdt::kOutputFailureStatus);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(out_of_memory);
  bdt::advise_huge_pages_for_static_blocks();
  occupy_closed_standard_descriptors();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bdt::DriverRequest request = bdt::read_command_line(args);
  switch (request.kind) {
    case bdt::DriverRequest::Kind::help:
      std::fputs(bdt::kDriverUsage, stdout);
      return bdt::report_delivered() ? 0 : bdt::kOutputFailureStatus;
    case bdt::DriverRequest::Kind::version:
      std::printf("%s\n", bdt::version_line("bdteval").c_str());
      return bdt::report_delivered() ? 0 : bdt::kOutputFailureStatus;
    case bdt::DriverRequest::Kind::run: break;
  }
  if (!request.ignored.empty()) {
    std::string shown;
    for (const std::string_view arg : request.ignored) shown += " " + bdt::quoted(arg);
    std::fprintf(stderr, "bdteval: arguments ignored, bdteval takes none (see bdteval --help):%s\n",
                 shown.c_str());
  }
  const int status = bdt::run_driver();
  if (!bdt::report_delivered() && status == 0) return bdt::kOutputFailureStatus;
  return status;
}
