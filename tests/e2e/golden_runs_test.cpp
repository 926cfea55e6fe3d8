// Whole runs of bdteval on the golden cases: standard output byte for
// byte, the exit status, and (with the bundled HBOOK layer) the ntuple file
// byte for byte with the clock pinned to the time the cases were made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/golden_cases.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

namespace fs = std::filesystem;
using test::run_program;
using test::ScratchDir;

// What standard error holds after a normal run with this report: a warning
// when the events read (first value of the first line) differ from the sum
// of the two counts that follow.
std::string count_warning(const std::string& report) {
  std::istringstream first_line(report.substr(0, report.find('\n')));
  std::string label;
  long long events = 0, signal = 0, background = 0;
  first_line >> label >> events >> signal >> background;
  if (events == signal + background) return "";
  return "bdteval: warning: test.dat holds " + std::to_string(events) + " events, its counts say " +
         std::to_string(signal) + " signal + " + std::to_string(background) +
         " background; the efficiencies use the counts\n";
}

// Standard error without the warning about values after an event's 52nd
// on its line, which some cases hold on purpose (user_mistakes_test checks
// its text).
std::string without_ignored_values_warning(const std::string& err) {
  std::istringstream lines(err);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.find(" values after an event's 52nd on ") == std::string::npos &&
        line.find(" value after an event's 52nd on ") == std::string::npos)
      kept += line + "\n";
  return kept;
}

bool have_faketime() { return std::system("command -v faketime >/dev/null 2>&1") == 0; }

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesTheReferenceRun) {
  const fs::path golden = fs::path(BDTEVAL_GOLDEN_DIR) / GetParam();
  ScratchDir dir;
  for (const char* input : {"treeindex.dat", "test.dat"})
    if (fs::exists(golden / input)) fs::copy_file(golden / input, dir.file(input));

  // The reference files were written at 2030-01-01 12:00 local time (UTC).
  std::vector<std::string> command = {BDTEVAL_BIN};
  std::vector<std::string> env = {"TZ=UTC"};
  const bool pinned = have_faketime();
  if (pinned) {
    command.insert(command.begin(), {"faketime", "2030-01-01 12:00:00"});
    // faketime is preloaded ahead of a sanitizer runtime, which that runtime
    // would otherwise refuse.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
  }
  const auto result = run_program(command, dir.path(), env);

  EXPECT_EQ(result.out, test::read_file(golden / "expected.out"));
  const int expected_status = std::stoi(test::read_file(golden / "expected.rc"));
  if (expected_status == 0) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(without_ignored_values_warning(result.err),
              count_warning(test::read_file(golden / "expected.out")));
  } else {
    EXPECT_NE(result.status, 0);
    EXPECT_LT(result.status, 128) << "ended by a signal";
    // One diagnostic line, naming the program.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.rfind("bdteval: ", 0), 0u) << result.err;
  }

#ifndef BDTEVAL_PACKLIB
  if (!fs::exists(golden / "trelvander.ntp")) return;
  if (!pinned) GTEST_SKIP() << "faketime is not installed: the file's date words cannot be pinned";
  const std::string written = dir.read("trelvander.ntp");
  const std::string expected = test::read_file(golden / "trelvander.ntp");
  ASSERT_EQ(written.size(), expected.size());
  const auto mismatch = std::mismatch(written.begin(), written.end(), expected.begin());
  EXPECT_TRUE(mismatch.first == written.end())
      << "first difference at byte " << (mismatch.first - written.begin());
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRun, ::testing::ValuesIn(golden_cases(BDTEVAL_GOLDEN_DIR)),
                         [](const auto& case_info) { return case_info.param; });

TEST(Arguments, AreIgnored) {
  const fs::path golden = fs::path(BDTEVAL_GOLDEN_DIR) / "worked_example";
  ASSERT_TRUE(fs::is_directory(golden)) << golden << " missing";
  ScratchDir dir;
  for (const char* input : {"treeindex.dat", "test.dat"})
    fs::copy_file(golden / input, dir.file(input));
  const auto plain = run_program({BDTEVAL_BIN}, dir.path());
  const auto with_args = run_program({BDTEVAL_BIN, "-x", "other.dat", "--", "--help"}, dir.path());
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(with_args.status, 0);
  EXPECT_EQ(with_args.out, plain.out);
  // Said once on standard error, each argument as it came.
  EXPECT_EQ(with_args.err,
            "bdteval: arguments ignored, bdteval takes none (see bdteval --help): \"-x\" "
            "\"other.dat\" \"--help\"\n");
}

}  // namespace
}  // namespace bdt::test
