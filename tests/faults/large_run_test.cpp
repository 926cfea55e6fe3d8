// A large run (1000 trees, 110,000 events: a file of 271 MB) ended by a
// signal at several moments keeps the previous trelvander.ntp byte for
// byte; run to the end, it replaces it with the complete extended file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/faults/fault_run.h"
#include "tests/faults/previous_file.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;
using test::kNtuple;
using test::kTemporaryName;
using test::left_over;
using test::listing;
using test::PreviousFile;
using ::testing::MatchesRegex;

// The inputs are made once per test program.
class LargeRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inputs_ = new test::ScratchDir;
    const auto gen =
        test::run_program({BDTGEN_BIN, "--seed", "7", "--trees", "1000", "--nodes", "89",
                           "--signal", "55000", "--background", "55000", inputs_->path()},
                          "");
    ASSERT_EQ(gen.status, 0) << gen.err;
  }
  static void TearDownTestSuite() {
    delete inputs_;
    inputs_ = nullptr;
  }

  // Links to the large inputs in `dir`.
  void prepare(const test::ScratchDir& dir) {
    for (const char* input : {"treeindex.dat", "test.dat"})
      fs::create_symlink(inputs_->file(input), dir.file(input));
  }

  static test::ScratchDir* inputs_;
};

test::ScratchDir* LargeRun::inputs_ = nullptr;

// The size of the run's temporary file, 0 while there is none.
uintmax_t temporary_size(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
      std::error_code ec;
      const auto size = fs::file_size(entry.path(), ec);
      return ec ? 0 : std::max<uintmax_t>(size, 1);
    }
  }
  return 0;
}

struct KillMoment {
  const char* what;
  uintmax_t temporary_bytes;  // wait until the temporary file has this many
  int signal_number;
};

TEST_F(LargeRun, EndedBySignalLeavesThePreviousFile) {
  const KillMoment moments[] = {
      {"as soon as it has a file", 1, SIGKILL},
      {"with 50 MB written", 50u << 20, SIGKILL},
      {"with 250 MB written", 250u << 20, SIGKILL},
      {"terminated with 100 MB written", 100u << 20, SIGTERM},
      {"interrupted with 100 MB written", 100u << 20, SIGINT},
  };
  for (const KillMoment& m : moments) {
    SCOPED_TRACE(m.what);
    test::ScratchDir dir;
    prepare(dir);
    const PreviousFile previous(dir.file(kNtuple));
    test::StartedRun run(dir.path());
    while (temporary_size(dir.path()) < m.temporary_bytes) {
      ASSERT_TRUE(run.running()) << "the run ended before it got there";
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.kill(m.signal_number);
    const auto r = run.finish();
    EXPECT_EQ(r.status, 128 + m.signal_number) << r.err;
    previous.expect_untouched(dir.file(kNtuple));
    const auto left = left_over(dir.path());
    if (m.signal_number == SIGKILL) {
      // Only the temporary file can be left, and its name says what it is.
      ASSERT_LE(left.size(), 1u);
      for (const auto& name : left) EXPECT_THAT(name, MatchesRegex(kTemporaryName));
    } else {
      EXPECT_THAT(left, ::testing::IsEmpty()) << "the temporary file was not removed";
    }
  }
}

TEST_F(LargeRun, KilledWhileWaitingForItsEvents) {
  test::ScratchDir dir;
  fs::create_symlink(inputs_->file("treeindex.dat"), dir.file("treeindex.dat"));
  ASSERT_EQ(::mkfifo(dir.file("test.dat").c_str(), 0600), 0);
  const PreviousFile previous(dir.file(kNtuple));
  test::StartedRun run(dir.path());
  const int events = test::open_pipe_when_read(dir.file("test.dat"), run);
  ASSERT_GE(events, 0);
  run.kill(SIGKILL);
  run.finish();
  ::close(events);
  previous.expect_untouched(dir.file(kNtuple));
  EXPECT_THAT(left_over(dir.path()), ::testing::IsEmpty());
}

TEST_F(LargeRun, CompletesTheExtendedFile) {
  test::ScratchDir dir;
  prepare(dir);
  const PreviousFile previous(dir.file(kNtuple));
  test::StartedRun run(dir.path());
  const auto r = run.finish();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(dir.file(kNtuple)), 271327232u);
  EXPECT_EQ(listing(dir.file(kNtuple)),
            (std::vector<std::pair<int32_t, uint64_t>>{{10, 50600}, {12, 11000000}}));
  EXPECT_THAT(left_over(dir.path()), ::testing::IsEmpty());
}

}  // namespace
}  // namespace bdt
