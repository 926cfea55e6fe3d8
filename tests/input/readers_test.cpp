/*
 * Writes small model and event files into a scratch directory, runs the readers there, and checks
 * either the global blocks they fill or the message with which they end the process. The line
 * builders put each value in its fixed columns and model() joins them into a whole file, which
 * several tests then spoil in one place. A test writes its file, enters the directory and reads,
 * in that order, since the readers open fixed names in the current directory. Refusals are run in
 * a child process, so the blocks of the test itself stay as they were.
 */
#include "input/readers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "state/analysis_state.h"
#include "state/clear.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

using test::InDirectory;
using test::ScratchDir;

// Pads on the left to the field width. Longer text is returned uncut and would push the later
// fields out of their columns.
std::string right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A header line: 13 fields, each after one skipped column.
std::string header(int leaf_num, int tree_num, const std::string& boost_mode = "0.00000",
                   const std::string& purity_cut = "0.50000") {
  std::string line;
  const std::string fields[13] = {"1.00",
                                  "2.00",
                                  "1",
                                  "2",
                                  "3",
                                  "4",
                                  "5",
                                  std::to_string(leaf_num),
                                  std::to_string(tree_num),
                                  "0.10000",
                                  "0.25000",
                                  purity_cut,
                                  boost_mode};
  // One skipped column and ten for the value make 11 per field, so field n starts at column 11(n -
  // 1) + 2: leaf_num, the eighth, takes columns 79 to 88. The whole line has 143.
  for (const std::string& f : fields) line += " " + right(f, 10);
  return line + "\n";
}

std::string weights(int first, int count) {  // weights first, first+1, ...
  std::string line;
  // A weight takes 13 columns, the first of them skipped. The caller keeps count to ten, the most
  // a weights line holds.
  for (int i = 0; i < count; ++i) line += " " + right(std::to_string(first + i) + ".0", 12);
  return line + "\n";
}

// Six fields of 13 columns in the order purity ge, purity lt, next ge, next lt, cut_var, cut
// value. Field 3 therefore covers columns 28 to 39 and field 5 columns 54 to 65, as the expected
// messages say.
std::string node(int next_ge, int next_lt, int cut_var, const std::string& cut = "1.5") {
  return " " + right("0.75", 12) + " " + right("0.25", 12) + " " +
         right(std::to_string(next_ge), 12) + " " + right(std::to_string(next_lt), 12) + " " +
         right(std::to_string(cut_var), 12) + " " + right(cut, 12) + "\n";
}

// A model of `trees` three-record trees: node 1 splits into 2 and 3.
std::string model(int trees) {
  std::string text = header(3, trees);
  // The weights go ten to a line, so 25 trees give lines of 10, 10 and 5, with values equal to the
  // tree numbers.
  for (int first = 1; first <= trees; first += 10)
    text += weights(first, std::min(10, trees - first + 1));
  // The reader passes over one line after the header even when there are no trees, so the file
  // must have it.
  if (trees <= 0) text += "\n";
  // cut_var runs through 1 to 52 with the tree number, so a tree stored in the wrong place shows
  // up by its value.
  for (int t = 0; t < trees; ++t) text += node(3, 2, 1 + t % 52) + node(0, 0, 0) + node(0, 0, 0);
  return text;
}

class Readers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The blocks are global and keep what the previous test read; the checks for zeros beyond the
    // last tree or weight depend on this clearing.
    clear_block(headinfo);
    clear_block(alphadat);
    clear_block(treeinfo);
    clear_block(testinfo);
  }
  void write(const char* name, const std::string& text) { dir_.write(name, text); }
  // The result has to be kept in a variable for as long as the readers run; as a temporary it
  // would be gone before the next statement.
  InDirectory enter() { return InDirectory(dir_.path()); }

  ScratchDir dir_;
};

TEST_F(Readers, ModelLinesInFileOrder) {
  write(kModelFile, model(25));
  auto in = enter();
  // Model number 1 is stored at index 0 of the blocks. The 25 trees need three weights lines, the
  // last one partly filled.
  readin_treeindex(1);
  EXPECT_EQ(headinfo.tree_num[0], 25);
  EXPECT_EQ(headinfo.leaf_num[0], 3);
  EXPECT_EQ(headinfo.head_r2[0], 2.0f);
  EXPECT_EQ(headinfo.head_i7[0], 5);
  EXPECT_EQ(headinfo.ada_boost[0], 0.25f);
  EXPECT_EQ(alphadat.alpha[0][0], 1.0f);
  EXPECT_EQ(alphadat.alpha[0][24], 25.0f);
  EXPECT_EQ(alphadat.alpha[0][25], 0.0f);
  // Node 1 of tree 2 is line 8; file order ge, lt, ge, lt, var, value.
  EXPECT_EQ(treeinfo.purity_ge[0][1][0], 0.75f);
  EXPECT_EQ(treeinfo.purity_lt[0][1][0], 0.25f);
  EXPECT_EQ(treeinfo.next_ge[0][1][0], 3);
  EXPECT_EQ(treeinfo.next_lt[0][1][0], 2);
  EXPECT_EQ(treeinfo.cut_var[0][1][0], 2);
  EXPECT_EQ(treeinfo.cut_value[0][1][0], 1.5f);
  EXPECT_EQ(treeinfo.cut_var[0][24][0], 25);
  EXPECT_EQ(treeinfo.cut_var[0][25][0], 0);  // beyond tree_num: untouched
}

TEST_F(Readers, ShortWeightsLineLeavesZerosAndNeverBorrows) {
  // The first weights line stops after 7 of its 10 values and the second starts with 11. A reader
  // that simply took the next number would give 11 to tree 8, where a zero is expected.
  std::string text = header(1, 12) + weights(1, 7) + weights(11, 2);
  for (int t = 0; t < 12; ++t) text += node(0, 0, 0);
  write(kModelFile, text);
  auto in = enter();
  readin_treeindex(1);
  EXPECT_EQ(alphadat.alpha[0][6], 7.0f);
  EXPECT_EQ(alphadat.alpha[0][7], 0.0f);
  EXPECT_EQ(alphadat.alpha[0][9], 0.0f);
  EXPECT_EQ(alphadat.alpha[0][10], 11.0f);
  EXPECT_EQ(alphadat.alpha[0][11], 12.0f);
}

TEST_F(Readers, NoTreesPassesOverOneLineWhateverItHolds) {
  write(kModelFile, header(89, 0) + "junk that is no number 1.2.3\n");
  auto in = enter();
  readin_treeindex(1);
  EXPECT_EQ(headinfo.tree_num[0], 0);
  EXPECT_EQ(headinfo.leaf_num[0], 89);
}

TEST_F(Readers, LineOfTheLengthBoundIsRead) {
  // 4096 bytes before the line feed, carriage return included, are read;
  // one more is refused (see ModelFailures).
  std::string text = model(1);
  const size_t end_of_header = text.find('\n');
  // The header has 143 bytes, so 3952 blanks and the carriage return bring it to exactly 4096 in
  // front of the line feed.
  text.insert(end_of_header, std::string(4096 - end_of_header - 1, ' ') + "\r");
  write(kModelFile, text);
  auto in = enter();
  readin_treeindex(1);
  EXPECT_EQ(headinfo.tree_num[0], 1);
  EXPECT_EQ(treeinfo.next_ge[0][0][0], 3);
}

TEST_F(Readers, HeaderEndingAfterColumn99) {
  std::string text = model(10);
  // Column 99 is the end of tree_num, the ninth field. The four fields after it are missing from
  // the line and read as zero.
  text = header(3, 10).substr(0, 99) + text.substr(text.find('\n'));
  write(kModelFile, text);
  auto in = enter();
  readin_treeindex(1);
  EXPECT_EQ(headinfo.tree_num[0], 10);
  EXPECT_EQ(headinfo.boost_mode[0], 0.0f);
  EXPECT_EQ(headinfo.purity_cut[0], 0.0f);
}

std::string without_line_feed(std::string line) {
  // The line must not be empty, as pop_back on an empty string is undefined.
  line.pop_back();
  return line;
}

TEST_F(Readers, ModelFailures) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // regular expression for standard error
  };
  std::string one_line_short = model(25);
  // The search starts before the final line feed and so finds the one that ends the line before
  // last. What remains is 78 of the 79 lines: one header, three of weights and 75 of nodes.
  one_line_short.resize(one_line_short.rfind('\n', one_line_short.size() - 2) + 1);
  std::string bad_node = model(10);
  // Eleven blanks before the 3 occur first in the next_ge field of node 1, since the narrower
  // header fields have fewer. The replacement is also 13 characters long, so just this field
  // changes.
  bad_node.replace(bad_node.find("           3 "), 13, "         3.0 ");
  // In the letter case the x stands in column 1, which is skipped and raises no complaint, while
  // the a lands in column 42, inside field 4. The case with both a bad field and an overlong line
  // fixes which fault is named: the field.
  const Case cases[] = {
      {"empty file", "",
       "treeindex.dat: the file ends after line 0, expected the header line on line 1"},
      {"missing weights line", header(3, 0), "expected a weights line on line 2"},
      {"header line without a line feed", without_line_feed(header(3, 0)),
       "treeindex.dat: the file ends after line 1, expected a weights line on line 2\n$"},
      {"weights line without a line feed", header(3, 1) + without_line_feed(weights(1, 1)),
       "treeindex.dat: the file ends after line 2, expected node 1 of tree 1 on line 3\n$"},
      {"last node line missing", one_line_short, "expected node 3 of tree 25 on line 79"},
      {"point in an integer field", bad_node,
       "treeindex.dat, line 3, field 3 \\(columns 28-39\\) of node 1 of tree 1: found \"         "
       "3.0\", expected an integer"},
      {"letter in the header", "x" + header(3, 1).substr(1, 40) + "a" + header(3, 1).substr(42),
       "line 1, field 4 \\(columns 35-44\\) of the header line: found \"       a 2\""},
      {"node line beyond the length bound",
       header(3, 1) + weights(1, 1) + node(3, 2, 1).substr(0, 78) + std::string(4097 - 78, ' ') +
           "\n",
       "treeindex.dat, line 3: the line goes on beyond 4096 bytes, far more than node 1 of tree 1 "
       "needs\n$"},
      {"bad field on a line beyond the bound",
       "x" + header(3, 1).substr(1, 40) + "a" + std::string(5000, ' '),
       "line 1, field 4 \\(columns 35-44\\) of the header line: found \"       a  \""},
      {"too many trees", header(3, 1001),
       "line 1, field 9 \\(columns 90-99\\): tree_num 1001 is more than the 1000 trees"},
      {"too many nodes", header(90, 1),
       "line 1, field 8 \\(columns 79-88\\): leaf_num 90 is more than the 89"},
  };
  for (const Case& c : cases) {
    write(kModelFile, c.text);
    auto in = enter();
    // The reader runs in a child process, which must exit with code 1 and whose standard error
    // must match the pattern.
    EXPECT_EXIT(readin_treeindex(1), ::testing::ExitedWithCode(1),
                std::string("^bdteval: .*") + c.message)
        << c.what;
  }
}

TEST_F(Readers, BrokenTreesRefusedOnlyWhenEventsWillWalkThem) {
  std::string text = model(10);
  // Of the ten trees the first alone has cut_var 1, so the search finds the line of its node 1.
  // The new line is equally long, because 60 is padded to the same field.
  const size_t node_lines = text.find(node(3, 2, 1));
  text.replace(node_lines, node(3, 2, 1).size(), node(3, 2, 60));  // tree 1, node 1: cut_var 60
  write(kModelFile, text);
  auto in = enter();
  testinfo.nevt_test = 0;
  readin_treeindex(1);  // no event: nothing is walked
  EXPECT_EQ(treeinfo.cut_var[0][0][0], 60);
  // The same file is read again with the event count as the one difference, and now the tree is
  // refused.
  testinfo.nevt_test = 1;
  EXPECT_EXIT(readin_treeindex(1), ::testing::ExitedWithCode(1),
              "treeindex.dat, line 3, field 5 \\(columns 54-65\\): tree 1, node 1: cut_var 60 lies "
              "outside");
}

// A fault of the header is placed at its leaf_num field, columns and all.
TEST_F(Readers, TreesWithoutRecordsRefusedAtTheHeader) {
  write(kModelFile, header(0, 1) + weights(1, 1));
  auto in = enter();
  testinfo.nevt_test = 1;
  EXPECT_EXIT(
      readin_treeindex(1), ::testing::ExitedWithCode(1),
      "^bdteval: treeindex.dat, line 1, field 8 \\(columns 79-88\\): tree 1: the tree has no node "
      "records \\(leaf_num 0\\)");
}

TEST_F(Readers, MissingOrUnreadableFiles) {
  auto in = enter();
  EXPECT_EXIT(readin_treeindex(1), ::testing::ExitedWithCode(1),
              "^bdteval: cannot open treeindex.dat: No such file or directory\n$");
  EXPECT_EXIT(readin_dat(), ::testing::ExitedWithCode(1),
              "^bdteval: cannot open test.dat: No such file or directory\n$");
  // A directory can be opened for reading but not read, which brings out the second message,
  // cannot read, in place of cannot open.
  ASSERT_EQ(std::system(("mkdir " + dir_.file(kEventFile)).c_str()), 0);
  EXPECT_EXIT(readin_dat(), ::testing::ExitedWithCode(1),
              "^bdteval: cannot read test.dat: Is a directory\n$");
}

std::string event_line(int first) {
  std::string line;
  for (int v = 0; v < 52; ++v) line += std::to_string(first + v) + " ";
  return line + "\n";
}

TEST_F(Readers, EventsLabelledByPosition) {
  // The counts are the first two numbers; the rest of their line is passed over and does not
  // become part of the first event.
  std::string text = "3 2 99 extra\n";
  for (int e = 0; e < 5; ++e) text += event_line(100 * e);
  write(kEventFile, text);
  auto in = enter();
  ::testing::internal::CaptureStdout();
  readin_dat();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " TOTAL/SGNL/BKGD_test=           5           3           2\n");
  EXPECT_EQ(testinfo.nevt_test, 5);
  // The first three events are signal by the count and get 1, the other two get -1. The label goes
  // to column 53, after the 52 values and a column that stays zero.
  const float labels[5] = {1, 1, 1, -1, -1};
  for (int e = 0; e < 5; ++e) {
    const float base = 100.0f * static_cast<float>(e);
    EXPECT_EQ(inputdat.evt_var[e][0], base);
    EXPECT_EQ(inputdat.evt_var[e][51], base + 51);
    EXPECT_EQ(inputdat.evt_var[e][52], 0.0f);
    EXPECT_EQ(inputdat.evt_var[e][53], labels[e]);
  }
  EXPECT_EQ(inputdat.evt_var[5][53], 0.0f);
}

TEST_F(Readers, EventListShapes) {
  struct Case {
    const char* what;
    std::string text;
    int32_t nevt, nsig, nbkgd;
  };
  const std::string e = event_line(1);
  std::string sixty = e;
  sixty.pop_back();
  sixty += " 53 54 55 56 57 58 59 60\n";
  std::string split = e;
  // Turns the blank before 27 into a line feed, which leaves 26 values on each of two lines.
  split[split.find(" 27 ")] = '\n';
  std::string thirty;
  for (int v = 0; v < 30; ++v) thirty += "1 ";
  std::string no_line_feed = e;
  no_line_feed.pop_back();
  // nevt is the number of events found and not the sum of the counts: with 4 and 1 announced, four
  // full events and 30 further values give 4. A slash leaves the missing count at 0, and 2*3 sets
  // both counts to 3.
  const Case cases[] = {
      {"counts only", "3 2\n", 0, 3, 2},
      {"counts on two lines", "3\n2\n" + e + e, 2, 3, 2},
      {"event over two lines", "1 1\n" + split + e, 2, 1, 1},
      {"60 values on a line", "1 1\n" + sixty + e, 2, 1, 1},
      {"blank lines between events", "1 1\n\n" + e + "\n\n" + e + "\n\n", 2, 1, 1},
      {"file ends inside an event", "4 1\n" + e + e + e + e + thirty, 4, 4, 1},
      {"no final line feed", "1 1\n" + e + no_line_feed, 2, 1, 1},
      {"slash completes an event", "1 1\n1 2 /\n" + e, 2, 1, 1},
      {"slash in the counts", "7 /\n" + e, 1, 7, 0},
      {"repeated counts", "2*3\n" + e, 1, 3, 3},
      {"negative signal count", "-2 5\n" + e, 1, -2, 5},
  };
  for (const Case& c : cases) {
    // The cases share one test, so the blocks are cleared by hand between them.
    SetUp();
    write(kEventFile, c.text);
    auto in = enter();
    ::testing::internal::CaptureStdout();
    readin_dat();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(testinfo.nevt_test, c.nevt) << c.what;
    EXPECT_EQ(testinfo.nsig_test, c.nsig) << c.what;
    EXPECT_EQ(testinfo.nbkgd_test, c.nbkgd) << c.what;
  }
}

TEST_F(Readers, SlashAndNullsLeaveZeros) {
  // The items fill twelve places: 1.5, a null between the commas, 2.5, three nulls, 7 and five
  // times 0.25. The slash then ends the event and the other 40 values stay zero.
  write(kEventFile, "1 0\n1.5,,2.5 3* 7 5*0.25 /\n");
  auto in = enter();
  ::testing::internal::CaptureStdout();
  readin_dat();
  ::testing::internal::GetCapturedStdout();
  const float expected[12] = {1.5f, 0, 2.5f, 0, 0, 0, 7, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
  for (int v = 0; v < 12; ++v) EXPECT_EQ(inputdat.evt_var[0][v], expected[v]) << v;
  EXPECT_EQ(inputdat.evt_var[0][12], 0.0f);
  EXPECT_EQ(inputdat.evt_var[0][53], 1.0f);
}

TEST_F(Readers, AtMostTheEventsTheBlockHolds) {
  std::string text = "5 5\n";
  // The repeat count writes a full event in four characters, which keeps a file with more than
  // kMaxEvents lines small. The three surplus events and the text after them must cause neither a
  // count nor a refusal.
  for (int e = 0; e < kMaxEvents + 3; ++e) text += "52*1\n";
  text += "not read\n";
  write(kEventFile, text);
  auto in = enter();
  ::testing::internal::CaptureStdout();
  readin_dat();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(testinfo.nevt_test, kMaxEvents);
}

TEST_F(Readers, EventFailures) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::string e = event_line(1);
  const Case cases[] = {
      {"empty file", "", "test.dat: the file ends at line 1 before the signal count"},
      {"one count", "5\n", "test.dat: the file ends at line 2 before the background count"},
      {"letter in an event", "1 1\n" + e + "0 1 x\n",
       "test.dat, line 3, event 2, value 3: found \"x\", expected a real number"},
      {"real count", "1.5 2\n",
       "test.dat, line 1, signal count: found \"1.5\", expected an integer"},
      {"count beyond 32 bits", "1 2147483648\n",
       "test.dat, line 1, background count: found \"2147483648\", expected an integer"},
      {"counts beyond the block", "100000 10001\n",
       "test.dat, line 1: the counts 100000 and 10001 add up to 110001, more than the 110000"},
      {"binary bytes", std::string("1 1\n\x01\x02\xff", 7),
       "test.dat, line 2, event 1, value 1: found \"\\\\x01\\\\x02\\\\xff\""},
  };
  for (const Case& c : cases) {
    write(kEventFile, c.text);
    auto in = enter();
    EXPECT_EXIT(readin_dat(), ::testing::ExitedWithCode(1), std::string("^bdteval: ") + c.message)
        << c.what;
  }
}

}  // namespace
}  // namespace bdt
