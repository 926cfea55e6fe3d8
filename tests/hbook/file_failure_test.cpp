// A file that cannot be created or written does not stop the run: every
// call is still accepted, one line on stderr names the file and the
// system's reason, nothing goes to stdout, and hbook_layer_failed() tells
// the program to fail its exit status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "hbook_api/hbook_status.h"
#include "synthetic_run.h"

namespace bdt::hbook::test {
namespace {

struct FailureCase {
  const char* name;
  // Prepares the scratch folder and returns the path to give HROPEN.
  std::function<std::string(const ScratchDir&)> prepare;
  const char* reason;
  SyntheticRun run;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Lowers the file size limit for the duration of a test, so that writes
// beyond it fail with EFBIG as on a full disk (SIGXFSZ ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

class UnwritableFile : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UnwritableFile, IsReportedOnceAndTheRunGoesOn) {
  const FailureCase& c = GetParam();
  ScratchDir scratch;
  const std::string path = c.prepare(scratch);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  {
    std::optional<FileSizeLimit> limit;
    if (std::string(c.name) == "disk_full_mid_run") limit.emplace(256 * 1024);
    write_synthetic(path, c.run);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(hbook_layer_failed());
  EXPECT_EQ(out, "");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  // The next run starts clean.
  write_synthetic(scratch.file("fine.ntp"), {10, 10, 1});
  EXPECT_FALSE(hbook_layer_failed());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnwritableFile,
    ::testing::Values(FailureCase{"missing_directory",
                                  [](const ScratchDir& d) {
                                    return d.file("no/such/dir/trelvander.ntp");
                                  },
                                  "No such file or directory",
                                  {100, 1000, 2}},
                      FailureCase{"path_is_a_directory",
                                  [](const ScratchDir& d) {
                                    std::filesystem::create_directory(d.file("trelvander.ntp"));
                                    return d.file("trelvander.ntp");
                                  },
                                  "Is a directory",
                                  {100, 1000, 2}},
                      FailureCase{"symlink_to_dev_full",
                                  [](const ScratchDir& d) {
                                    std::filesystem::create_symlink("/dev/full",
                                                                    d.file("trelvander.ntp"));
                                    return d.file("trelvander.ntp");
                                  },
                                  "No space left on device",
                                  {100, 1000, 2}},
                      // Fails at the first write of data records, long after HROPEN.
                      FailureCase{"disk_full_mid_run",
                                  [](const ScratchDir& d) { return d.file("t.ntp"); },
                                  "File too large",
                                  {1000, 200000, 4}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::hbook::test
