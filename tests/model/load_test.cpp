// Model::load and read_events read with the program's rules: every file the
// program refuses is refused with the program's message (naming the file as
// it was given), and what the program accepts reads the same.
#include <bdteval/model.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "input/input_failure.h"
#include "input/readers.h"
#include "input/text_file.h"
#include "state/analysis_state.h"
#include "state/clear.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

// Thrown by the failure handler so that a refusal leaves the reader by unwinding instead of
// returning into it; program_message catches it and keeps what() as the message.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
void throw_refusal(const std::string& message) { throw Refused(message); }
void drop_warning(const std::string&) {}

// Pads on the left to `width`; a longer string comes back unchanged, because the unsigned
// subtraction would wrap without the size test. right("0.75", 12) is eight spaces and the four
// characters.
std::string right(const std::string& s, size_t width) {
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// Thirteen fields, each a space and ten columns, so the line is 143 characters and its newline.
std::string header(int leaf_num, int tree_num) {
  std::string line;
  for (const std::string f : {"1.00", "2.00", "1", "2", "3", "4", "5"}) line += " " + right(f, 10);
  line += " " + right(std::to_string(leaf_num), 10) + " " + right(std::to_string(tree_num), 10);
  for (const std::string f : {"0.10000", "0.25000", "0.50000", "0.00000"})
    line += " " + right(f, 10);
  return line + "\n";
}

// Six fields of thirteen characters and a newline make a record of 79 characters; the case that
// cuts a file short in the nodes counts on this.
std::string node(const std::string& next_ge, const std::string& next_lt, const std::string& cut_var,
                 const std::string& cut = "1.5") {
  return " " + right("0.75", 12) + " " + right("0.25", 12) + " " + right(next_ge, 12) + " " +
         right(next_lt, 12) + " " + right(cut_var, 12) + " " + right(cut, 12) + "\n";
}

// `trees` trees of three records, node 1 split into 2 and 3; `root` is
// tree 1's first record.
std::string model(int trees, const std::string& root = node("3", "2", "1")) {
  std::string text = header(3, trees);
  // Weights go ten to a line, so 12 trees give a line of ten and a line of two. Tree i weighs i %
  // 7 + 1, which keeps the weights whole numbers from 1 to 7.
  for (int first = 1; first <= trees; first += 10) {
    for (int i = first; i < first + 10 && i <= trees; ++i)
      text += " " + right(std::to_string(i % 7 + 1) + ".0", 12);
    text += "\n";
  }
  // The other trees cut on variable 1 + t % 52, so t = 51 takes variable 52 and t = 52 starts
  // again at 1. The two records after each root have zero branches and end the walk.
  for (int t = 0; t < trees; ++t)
    text += (t == 0 ? root : node("3", "2", std::to_string(1 + t % 52))) + node("0", "0", "0") +
            node("0", "0", "0");
  return text;
}

// The program's message for `text` as its treeindex.dat, or empty.
std::string program_message(const std::string& text) {
  // The handlers are global, so they are set before the read and put back to null after it, on the
  // refused path as well as the accepted one.
  set_input_failure_handler(throw_refusal);
  set_input_warning_handler(drop_warning);
  // Header values left by an earlier call must not carry over into this read.
  clear_block(headinfo);
  testinfo.nevt_test = 1;  // the walks are checked when there are events
  TextFile file;
  // The bytes are read under the name kModelFile, which is therefore the name that appears in the
  // message.
  file.open_bytes(kModelFile, text);
  std::string message;
  try {
    readin_treeindex_from(file, 1);
  } catch (const Refused& e) { message = e.what(); }
  set_input_failure_handler(nullptr);
  set_input_warning_handler(nullptr);
  return message;
}

// Replaces each occurrence, going on after the inserted text, so a path that itself contains
// kModelFile is not replaced again without end. `from` must not be empty, since an empty string is
// found at any position.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

TEST(ModelLoad, RefusesWhatTheProgramRefusesWithItsMessage) {
  const std::string good = model(12);
  // Each text differs from a good model in one respect. Cutting 80 characters removes the last
  // record of 79 and the newline before it. The root variants point to record 4 of 3, have one
  // zero branch, or lead back to record 1. The long line comes from 5000 spaces put before the
  // header's first field.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"file ends in the nodes", good.substr(0, good.size() - 80)},
      {"letter in a field", model(12, node("3", "2", "x"))},
      {"cut_var beyond the values", model(12, node("3", "2", "60"))},
      {"branch outside the tree", model(12, node("4", "2", "1"))},
      {"terminal root", model(12, node("3", "0", "1"))},
      {"walk that loops", model(12, node("3", "1", "1"))},
      {"line too long", replaced(good, " 1.00 ", std::string(5000, ' ') + "1.00 ")},
      {"empty file", ""},
  };
  test::ScratchDir dir;
  const std::string path = dir.file("model.txt");
  for (const auto& c : cases) {
    const std::string expected = program_message(c.text);
    // An empty message means the program accepted the text, and then the case has nothing to
    // compare with.
    ASSERT_FALSE(expected.empty()) << c.name;
    dir.write("model.txt", c.text);
    try {
      Model::load(path);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ModelError& e) {
      // Both readers must give the same words; the two messages differ just in the file name, so
      // the program's name is exchanged for the path given to load.
      EXPECT_EQ(e.what(), replaced(expected, kModelFile, path)) << c.name;
    }
  }
  EXPECT_THROW(Model::load(dir.file("missing")), ModelError);
}

TEST(ModelLoad, ReadsWhatTheProgramReads) {
  test::ScratchDir dir;
  dir.write("treeindex.dat", model(25));
  // Besides checking that the text is accepted, this call fills headinfo, alphadat and treeinfo,
  // which the comparisons below read, so it has to come before them.
  ASSERT_EQ(program_message(model(25)), "");
  const Model m = Model::load(dir.file("treeindex.dat"));
  // The counts are asserted first because they bound the loops and the indexing into both sides.
  // Index 0 of the tables is tree set 1, the set program_message reads.
  ASSERT_EQ(m.n_trees(), headinfo.tree_num[0]);
  ASSERT_EQ(m.nodes_per_tree(), headinfo.leaf_num[0]);
  EXPECT_EQ(m.header().head_i7, headinfo.head_i7[0]);
  EXPECT_EQ(m.purity_cut(), headinfo.purity_cut[0]);
  for (int32_t t = 0; t < m.n_trees(); ++t) {
    EXPECT_EQ(m.weights()[static_cast<size_t>(t)], alphadat.alpha[0][t]);
    for (int32_t r = 0; r < m.nodes_per_tree(); ++r) {
      const Model::Node& n = m.tree(t)[static_cast<size_t>(r)];
      EXPECT_EQ(n.next_ge, treeinfo.next_ge[0][t][r]);
      EXPECT_EQ(n.next_lt, treeinfo.next_lt[0][t][r]);
      EXPECT_EQ(n.cut_var, treeinfo.cut_var[0][t][r]);
      // Compared as bits, so that a difference between 0 and -0 would show.
      EXPECT_EQ(std::bit_cast<uint32_t>(n.cut_value),
                std::bit_cast<uint32_t>(treeinfo.cut_value[0][t][r]));
    }
  }
}

TEST(ModelLoad, TakesMoreTreesThanTheProgramHolds) {
  test::ScratchDir dir;
  // One tree more than the tables hold: the program's reader must refuse the text and Model::load
  // must take it.
  const std::string text = model(kMaxTrees + 1);
  EXPECT_NE(program_message(text).find("tree_num 1001 is more than the 1000 trees"),
            std::string::npos);
  dir.write("treeindex.dat", text);
  const Model m = Model::load(dir.file("treeindex.dat"));
  EXPECT_EQ(m.n_trees(), kMaxTrees + 1);
  float event[Model::kValues] = {};
  float score = 0;
  m.score(event, 1, Model::kValues, &score);
  // Every tree votes -1 (value 0 < cut 1.5, purity 0.25): minus the weight sum.
  float expected = 0.0f;
  // The 1001 weights run through 1 to 7 exactly 143 times, so the sum is 143 * 28 = 4004 and the
  // score -4004. Whole numbers of this size are exact in float, which is why plain equality will
  // do.
  for (const float w : m.weights()) expected = -w + expected;
  EXPECT_EQ(score, expected);
}

TEST(ReadEvents, ReadsWhatTheProgramReadsWithoutItsLimit) {
  test::ScratchDir dir;
  // The first line announces two signal events and one background event, but four event lines
  // follow; the fourth is still read and gets the label -1.
  std::string text = "2 1\n";
  for (int e = 0; e < 3; ++e) {
    for (int v = 0; v < kEventVars; ++v) text += std::to_string(e * 100 + v) + ".5 ";
    text += "\n";
  }
  text += "1.0, , 3*2.5 / ignored\n";  // a null, a repeat and a slash
  dir.write("test.dat", text);
  const EventSample sample = read_events(dir.file("test.dat"));
  EXPECT_EQ(sample.signal_count, 2);
  EXPECT_EQ(sample.background_count, 1);
  ASSERT_EQ(sample.size(), 4u);
  EXPECT_EQ(sample.labels, (std::vector<float>{1, 1, -1, -1}));
  // Event 1, value 3, both counted from 0: 1 * 100 + 3 and the \".5\".
  EXPECT_EQ(sample.values[Model::kValues + 3], 103.5f);
  // In the last line the null leaves value 1 at zero, 3*2.5 fills values 2 to 4, and the slash
  // ends the event, so value 5 onwards stays zero.
  const float* last = &sample.values[3 * Model::kValues];
  EXPECT_EQ(last[0], 1.0f);
  EXPECT_EQ(last[1], 0.0f);
  EXPECT_EQ(last[4], 2.5f);
  EXPECT_EQ(last[5], 0.0f);

  // The bad field is the second value of the first event, on the file's second line, and the
  // message has to give all three positions.
  dir.write("bad.dat", "1 1\n1.0 x\n");
  try {
    read_events(dir.file("bad.dat"));
    ADD_FAILURE() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        dir.file("bad.dat") + ", line 2, event 1, value 2: found \"x\", expected a real number");
  }
}

}  // namespace
}  // namespace bdt
