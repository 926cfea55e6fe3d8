// The HBOOK calls bdteval makes, as a real packlib would get them: a
// stand-in library with the same link names logs them. Every run opens its
// file only after both inputs are read (the header report is out by then),
// under a temporary name that then replaces trelvander.ntp; the rows come
// in the order the layout plan counts them; the default layout ("N") is
// asked for exactly when the run fits it, "NQE" with IQUEST(10) = 100000
// otherwise. A run that fails on its input opens nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace bdt
