// bdtmodel on real models: the CSV table agrees with itself and with the
// text, the Graphviz text is one digraph, and a model it cannot read is
// reported with the reader's message.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

// The counts expected below (30 trees, 89 node records each, 52 variables) belong to this one
// model, so pointing the path at another model means changing them too.
const std::string kModel = std::string(BDTEVAL_GOLDEN_DIR) + "/gen_std/treeindex.dat";

TEST(BdtmodelCli, CsvTableIsConsistent) {
  const test::ProgramResult r = test::run_program({BDTMODEL_EXE, "--format=csv", kModel}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  // The header has to be taken off before the loop, since std::stod would throw on the word
  // "value".
  std::getline(in, line);
  EXPECT_EQ(line, "quantity,index,value");
  std::map<std::string, double> scalar;
  double splits = 0, walk_ends = 0;
  int variables = 0;
  while (std::getline(in, line)) {
    // Splits the line at its first two commas. For "trees,,30", a is 5 and b is 6, so the index
    // has length 0 and the value is 30.
    const size_t a = line.find(','), b = line.find(',', a + 1);
    const std::string quantity = line.substr(0, a), index = line.substr(a + 1, b - a - 1);
    const double value = std::stod(line.substr(b + 1));
    // A row with an empty index is a total for the whole model. A total absent from the table
    // reads as 0 through operator[], which the fixed counts for trees and records then catch.
    if (index.empty()) scalar[quantity] = value;
    // The comma operator keeps both updates under the one if, so variables counts the rows and
    // splits adds up their values.
    if (quantity == "splits") splits += value, ++variables;
    if (quantity == "walk_ends_at_depth") walk_ends += value;
  }
  EXPECT_EQ(variables, 52);
  EXPECT_EQ(scalar["trees"], 30);
  EXPECT_EQ(scalar["records"], 30 * 89);
  EXPECT_EQ(scalar["reachable_records"] + scalar["unreachable_records"], scalar["records"]);
  EXPECT_EQ(scalar["split_records"] + scalar["terminal_records"], scalar["reachable_records"]);
  EXPECT_EQ(splits, scalar["split_records"]);
  // Every split record adds one walk end: a binary tree has one more leaf than splits.
  EXPECT_EQ(walk_ends, scalar["split_records"] + scalar["trees"]);
}

TEST(BdtmodelCli, TextAndDot) {
  const test::ProgramResult text = test::run_program({BDTMODEL_EXE, kModel}, "");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), kModel + ": 30 trees of 89 node records");
  // Trees are numbered from 1, so 30 is the last one and 31 below is the first that must be
  // refused.
  const test::ProgramResult dot = test::run_program({BDTMODEL_EXE, "--dot", "30", kModel}, "");
  ASSERT_EQ(dot.status, 0) << dot.err;
  EXPECT_EQ(dot.out.substr(0, 15), "digraph tree30 ");
  EXPECT_EQ(dot.out.substr(dot.out.size() - 2), "}\n");
  const test::ProgramResult beyond = test::run_program({BDTMODEL_EXE, "--dot", "31", kModel}, "");
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("--dot 31: " + kModel + " has 30 trees"), std::string::npos)
      << beyond.err;
}

TEST(BdtmodelCli, ThePlotIsAPngAndAnSvg) {
#if !BDTMODEL_PLOT_BUILT
  // The skip returns from the test here, so the rest still compiles but does not run.
  GTEST_SKIP() << "bdtmodel was built without PLplot";
#endif
  test::ScratchDir dir;
  const test::ProgramResult r =
      test::run_program({BDTMODEL_EXE, "--plot", "importance", kModel}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("importance.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_NE(dir.read("importance.svg").find("<svg"), std::string::npos);
  // The folder "missing" does not exist and must not be made for the caller: the run fails and
  // names the PNG.
  const test::ProgramResult nowhere =
      test::run_program({BDTMODEL_EXE, "--plot", "missing/importance", kModel}, dir.path());
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("cannot write missing/importance.png"), std::string::npos)
      << nowhere.err;
}

TEST(BdtmodelCli, AnUnreadableModelIsTheReadersMessage) {
  test::ScratchDir dir;
  dir.write("treeindex.dat", "   1.00   2.00\n");
  const test::ProgramResult r = test::run_program({BDTMODEL_EXE, "treeindex.dat"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "bdtmodel: treeindex.dat: the file ends after line 1, expected a weights line on line "
            "2\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace bdt
