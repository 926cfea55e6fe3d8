// The HBOOK calls bdteval makes, as a real packlib would get them: a
// stand-in library with the same link names logs them. Every run opens its
// file only after both inputs are read (the header report is out by then),
// under a temporary name that then replaces trelvander.ntp; the rows come
// in the order the layout plan counts them; the default layout ("N") is
// asked for exactly when the run fits it, "NQE" with IQUEST(10) = 100000
// otherwise. A run that fails on its input opens nothing. The stand-in
// treats file names as the real library does (lower case, 255 characters):
// the file it writes must still be the one that takes the final name, and a
// file that is not the run's never does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "output/ntuple_file_plan.h"
#include "tests/driver/recorded_run.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;
using test::expect_complete_sequence;
using test::files_besides_inputs;
using test::Recorded;
using test::run_recorded;

TEST(CallSequence, EveryGoldenCaseKeepsTheDefaultLayout) {
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(BDTEVAL_GOLDEN_DIR)) {
    if (!entry.is_directory()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    test::ScratchDir dir;
    for (const char* input : {"treeindex.dat", "test.dat"}) {
      if (fs::exists(entry.path() / input)) fs::copy_file(entry.path() / input, dir.file(input));
    }
    const Recorded r = run_recorded(dir);
    if (fs::exists(entry.path() / "trelvander.ntp")) {
      expect_complete_sequence(r, dir, "N", 0);
    } else {
      // An input failure: the store is announced, no file is opened.
      EXPECT_NE(r.result.status, 0);
      EXPECT_EQ(r.calls, std::vector<std::string>{"HLIMIT 1000000"});
      EXPECT_TRUE(files_besides_inputs(dir).empty());
    }
    ++cases;
  }
  EXPECT_GE(cases, 10);
}

// The inputs of a golden case with rows in both ntuples, in `dir`.
void copy_inputs(const test::ScratchDir& dir) {
  const fs::path golden = fs::path(BDTEVAL_GOLDEN_DIR) / "gen_std";
  for (const char* input : {"treeindex.dat", "test.dat"})
    fs::copy_file(golden / input, dir.file(input));
}

// Its file: 30 trees, 500 events.
uint64_t planned_bytes() { return plan_run_file(30, 500).bytes; }

struct NotTheRunsFile {
  const char* writes;  // what the stand-in leaves in the file it was given
  std::string message;
};

void PrintTo(const NotTheRunsFile& c, std::ostream* os) { *os << c.writes; }

class LibraryFile : public ::testing::TestWithParam<NotTheRunsFile> {};

TEST_P(LibraryFile, ThatIsNotTheRunsNeverReplacesThePreviousOne) {
  test::ScratchDir dir;
  copy_inputs(dir);
  const std::string previous = "the previous run's file\n";
  dir.write("trelvander.ntp", previous);
  const Recorded r = run_recorded(dir, GetParam().writes);
  EXPECT_EQ(r.result.status, 2);
  EXPECT_THAT(r.result.err,
              ::testing::MatchesRegex("bdteval: cannot replace trelvander\\.ntp: " +
                                      GetParam().message + "; the previous file is kept\n"));
  EXPECT_EQ(dir.read("trelvander.ntp"), previous);
  EXPECT_EQ(files_besides_inputs(dir), std::vector<std::string>{"trelvander.ntp"});
}

const std::string kTemporary = "trelvander\\.ntp\\.tmp-[a-z0-9]{6}";

INSTANTIATE_TEST_SUITE_P(
    Faults, LibraryFile,
    ::testing::Values(
        NotTheRunsFile{"nothing", "the HBOOK library wrote no data to " + kTemporary},
        NotTheRunsFile{"short", "the HBOOK library wrote " +
                                    std::to_string(planned_bytes() - 4096) + " bytes to " +
                                    kTemporary + ", this run's file has " +
                                    std::to_string(planned_bytes())},
        NotTheRunsFile{"other-layout", kTemporary +
                                           " is not this run's file: its directory has a quota "
                                           "of 32001 records in format 0, this run's 32000 in "
                                           "format 0"}),
    [](const auto& case_info) {
      std::string name = case_info.param.writes;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// A link to a file whose path the library would lower-case: the library is
// given a name it keeps, and the file it writes replaces the one linked to.
TEST(LibraryFile, ReachesALinkedFileWhosePathHasCapitals) {
  test::ScratchDir dir;
  copy_inputs(dir);
  fs::create_directory(dir.file("Runs"));
  dir.write("Runs/Out.ntp", "previous");
  fs::create_symlink("Runs/Out.ntp", dir.file("trelvander.ntp"));
  const Recorded r = run_recorded(dir);
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("trelvander.ntp")));
  test::expect_stand_in_file(dir.read("Runs/Out.ntp"), planned_bytes());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("Runs")), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(dir.file("runs")));
}

}  // namespace
}  // namespace bdt
