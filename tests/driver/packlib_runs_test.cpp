// bdteval linked against the real packlib: it writes the golden files and
// reports byte for byte, asks for the layout each run needs on both sides
// of the default quota's boundary, writes the same file as the program
// linked with the bundled layer for generated runs of every shape, and
// keeps the previous file when its input fails or it is killed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/driver/packlib_run.h"
#include "tests/faults/fault_run.h"
#include "tests/faults/previous_file.h"
#include "tests/support/golden_cases.h"

namespace bdt::test {
namespace {

namespace fs = std::filesystem;

class PackLibGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(PackLibGolden, FileAndReportAreTheReferenceRuns) {
  const fs::path golden = fs::path(BDTEVAL_GOLDEN_DIR) / GetParam();
  ScratchDir dir;
  for (const char* input : {"treeindex.dat", "test.dat"})
    if (fs::exists(golden / input)) fs::copy_file(golden / input, dir.file(input));
  const auto r = run_pinned(Backend::packlib, dir.path());
  EXPECT_EQ(r.out, read_file(golden / "expected.out"));
  // A case the legacy program failed on (its status is not kept) is an
  // input failure.
  const int expected_status = std::stoi(read_file(golden / "expected.rc"));
  EXPECT_EQ(r.status, expected_status == 0 ? 0 : 1) << r.err;
  if (!fs::exists(golden / "trelvander.ntp")) {
    EXPECT_FALSE(fs::exists(dir.file("trelvander.ntp")));
    return;
  }
  EXPECT_TRUE(dir.read("trelvander.ntp") == read_file(golden / "trelvander.ntp"))
      << "the file differs from the reference";
}

INSTANTIATE_TEST_SUITE_P(Cases, PackLibGolden,
                         ::testing::ValuesIn(golden_cases(BDTEVAL_GOLDEN_DIR)),
                         [](const auto& case_info) { return case_info.param; });

// The two builds' runs on the inputs in `dir`: the same status and report
// (the library's lines aside) and the same file, byte for byte. Returns
// the packlib build's report.
std::string expect_same_runs(const ScratchDir& dir) {
  const auto bundled = run_pinned(Backend::bundled, dir.path());
  EXPECT_EQ(bundled.status, 0) << bundled.err;
  const std::string bundled_file = dir.read("trelvander.ntp");
  fs::remove(dir.file("trelvander.ntp"));
  const auto packlib = run_pinned(Backend::packlib, dir.path());
  EXPECT_EQ(packlib.status, 0) << packlib.err;
  EXPECT_EQ(packlib.err, bundled.err);
  EXPECT_TRUE(without_library_lines(packlib.out) == bundled.out) << "the reports differ";
  const std::string packlib_file = dir.read("trelvander.ntp");
  EXPECT_EQ(packlib_file.size(), bundled_file.size());
  const auto diff = std::mismatch(packlib_file.begin(), packlib_file.end(), bundled_file.begin(),
                                  bundled_file.end());
  EXPECT_TRUE(diff.first == packlib_file.end())
      << "the files differ first at byte " << (diff.first - packlib_file.begin());
  return packlib.out;
}

struct Generated {
  int seed, trees, nodes, signal, background;
};

void PrintTo(const Generated& g, std::ostream* os) {
  *os << "seed " << g.seed << ", " << g.trees << " trees of " << g.nodes << ", " << g.signal << "+"
      << g.background << " events";
}

class PackLibDifferential : public ::testing::TestWithParam<Generated> {};

TEST_P(PackLibDifferential, BothBuildsWriteTheSameFile) {
  const Generated& g = GetParam();
  ScratchDir dir;
  generate(dir, g.seed, g.trees, g.nodes, g.signal, g.background);
  expect_same_runs(dir);
}

// Sizes from a file without scans to one with its directory extended
// several times, trees of 3 to 89 records, one class empty.
INSTANTIATE_TEST_SUITE_P(
    Runs, PackLibDifferential,
    ::testing::Values(Generated{11, 5, 3, 4, 4}, Generated{12, 10, 3, 1, 0},
                      Generated{13, 30, 89, 250, 250}, Generated{14, 100, 9, 1000, 1000},
                      Generated{15, 40, 20, 0, 700}, Generated{16, 250, 40, 3000, 1500},
                      Generated{17, 1000, 89, 2500, 2500}),
    [](const auto& case_info) { return "seed" + std::to_string(case_info.param.seed); });

// 1000 trees: the default layout holds 53,111 events, one more needs the
// extended one, whose open the library announces on standard output; the
// default one's directory has by then outgrown the 65,536 words that the
// library's cycle chains reach, which it says at HROUT.
class PackLibBoundary : public ::testing::TestWithParam<int> {};

TEST_P(PackLibBoundary, AsksForTheLayoutTheRunNeedsAndKeepsEveryRow) {
  const int events = GetParam();
  ScratchDir dir;
  generate(dir, 7, 1000, 89, events / 2, events - events / 2);
  const std::string out = expect_same_runs(dir);
  EXPECT_EQ(library_lines(out), events > 53111 ? kExtendedOpenLines : kLongDirectoryLines);
  expect_read_back_whole(dir.file("trelvander.ntp"), 1000, events);
}

INSTANTIATE_TEST_SUITE_P(Events, PackLibBoundary, ::testing::Values(53111, 53112),
                         [](const auto& case_info) { return std::to_string(case_info.param); });

TEST(PackLibPreviousFile, SurvivesARunWhoseInputFails) {
  ExampleDir dir;
  dir.write("test.dat", "3 1\n1.0 x\n");
  const PreviousFile previous(dir.file(kNtuple));
  const auto r = run_bdteval(dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  previous.expect_untouched(dir.file(kNtuple));
  EXPECT_THAT(left_over(dir.path()), ::testing::IsEmpty());
}

// The run is held at its first report lines (a pipe nobody reads yet), its
// file open in the library, and ended there.
TEST(PackLibPreviousFile, SurvivesARunThatIsKilled) {
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal_number);
    ExampleDir dir;
    const PreviousFile previous(dir.file(kNtuple));
    StartedRun run(dir.path(), true);
    while (left_over(dir.path()).empty()) {
      ASSERT_TRUE(run.running()) << "the run ended before it created its file";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.kill(signal_number);
    EXPECT_EQ(run.finish().status, 128 + signal_number);
    previous.expect_untouched(dir.file(kNtuple));
    const auto left = left_over(dir.path());
    if (signal_number == SIGTERM) { EXPECT_THAT(left, ::testing::IsEmpty()); }
    for (const auto& name : left) EXPECT_THAT(name, ::testing::MatchesRegex(kTemporaryName));
  }
}

}  // namespace
}  // namespace bdt::test
