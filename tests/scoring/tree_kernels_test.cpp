// The compiled tree and the block kernels on their own: small node tables
// and events held by the test, not by the analysis state, with the votes
// each event must get written out by hand.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "scoring/block_kernels.h"
#include "scoring/cut_ranks.h"
#include "scoring/tree_program.h"

namespace bdt::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPurityCut = 0.5f;
constexpr float kPlus = 0.9f;   // a purity that votes +1
constexpr float kMinus = 0.1f;  // a purity that votes -1

// One node record; next_lt 0 makes it terminal.
struct Record {
  int32_t cut_var = 0;
  float cut = 0.0f;
  int32_t next_lt = 0;
  float purity_lt = 0.0f;
  int32_t next_ge = 0;
  float purity_ge = 0.0f;
};

class NodeTable {
 public:
  explicit NodeTable(const std::vector<Record>& records) {
    for (size_t n = 0; n < records.size(); ++n) {
      const Record& r = records[n];
      cut_var_[n] = r.cut_var;
      cut_value_[n] = r.cut;
      next_lt_[n] = r.next_lt;
      purity_lt_[n] = r.purity_lt;
      next_ge_[n] = r.next_ge;
      purity_ge_[n] = r.purity_ge;
    }
  }
  TreeNodes view() const {
    return {purity_lt_, purity_ge_, next_lt_, next_ge_, cut_value_, cut_var_};
  }

 private:
  float purity_lt_[kMaxNodes] = {}, purity_ge_[kMaxNodes] = {}, cut_value_[kMaxNodes] = {};
  int32_t next_lt_[kMaxNodes] = {}, next_ge_[kMaxNodes] = {}, cut_var_[kMaxNodes] = {};
};

// Words 1 and 2 of the five kinds of event; every other word is 0.0.
constexpr float kWord1[] = {0.2f, 0.5f, kNaN, 0.7f, -kInf};
constexpr float kWord2[] = {-1.0f, 1.0f, -1.0f, 0.0f, kNaN};
constexpr int32_t kKinds = 5;

struct TreeCase {
  std::string name;
  std::vector<Record> records;
  int32_t nodes;      // splits left after folding
  int votes[kKinds];  // of each kind of event
};

void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

const Record kTerminal{};

std::vector<const BlockKernels*> kernel_forms() {
  std::vector<const BlockKernels*> forms{&portable_kernels()};
  if (avx2_kernels()) forms.push_back(avx2_kernels());
  return forms;
}

class TreeKernels : public ::testing::TestWithParam<TreeCase> {};

// The three forms a block of events takes: float values, their 16-bit
// ranks among the set's cuts, their byte ranks among the pass's cuts.
enum class Form { values, ranks, byte_ranks };

CutTable table;
PassRanks pass_ranks;

// Scores one block of events in `form`; returns the votes.
uint64_t score_in_form(const BlockKernels& kernels, Form form, const TreeGroup& values_group,
                       EventRecords events, float* scores) {
  if (form == Form::values) {
    EventBlock block;
    kernels.load_block(events, block);
    return kernels.score_block(values_group, block, scores, scores);
  }
  TreeGroup group = values_group;
  clear_cuts(table);
  add_cuts(table, group.program[0]);
  EXPECT_TRUE(sort_cuts(table));
  rank_program(table, group.program[0], group.ranked[0]);
  RankBlock block;
  rank_events(table, events, block);
  if (form == Form::ranks) return kernels.score_ranked_block(group, block, scores, scores);
  const RankedProgram* programs[] = {&group.ranked[0]};
  EXPECT_TRUE(rank_pass(table, programs, pass_ranks));
  narrow_program(pass_ranks, group.ranked[0]);
  ByteRankBlock narrow;
  narrow_block(pass_ranks, block, narrow);
  return kernels.score_byte_ranked_block(group, narrow, scores, scores);
}

// A partial block and a full one: the AVX2 form loads the two differently.
TEST_P(TreeKernels, EveryEventGetsTheVoteOfItsWalk) {
  const TreeCase& c = GetParam();
  const NodeTable table_of_case(c.records);
  TreeGroup group;
  group.size = 1;
  group.plus[0] = 1.0f;
  group.minus[0] = -1.0f;
  compile_tree(table_of_case.view(), kPurityCut, group.program[0]);
  EXPECT_EQ(group.program[0].size, c.nodes);

  static EventRecord events[kBlockEvents];
  for (int32_t e = 0; e < kBlockEvents; ++e) {
    events[e][0] = kWord1[e % kKinds];
    events[e][1] = kWord2[e % kKinds];
  }
  static const char* const form_name[] = {"values", "ranks", "byte ranks"};
  for (const BlockKernels* kernels : kernel_forms()) {
    for (const Form form : {Form::values, Form::ranks, Form::byte_ranks}) {
      for (const int32_t count : {kKinds + 2, kBlockEvents}) {
        SCOPED_TRACE(std::string(kernels == &portable_kernels() ? "portable" : "AVX2") +
                     " kernels, " + form_name[static_cast<int>(form)] + ", " +
                     std::to_string(count) + " events");
        float scores[kBlockEvents] = {};
        const uint64_t votes = score_in_form(
            *kernels, form, group, EventRecords(events, static_cast<size_t>(count)), scores);
        for (int32_t e = 0; e < count; ++e) {
          const int want = c.votes[e % kKinds];
          EXPECT_EQ((votes >> e) & 1, want > 0 ? 1u : 0u) << "event " << e;
          EXPECT_EQ(scores[e], static_cast<float>(want)) << "event " << e;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeKernels,
    ::testing::Values(
        // x < cut takes the lt branch; equal or NaN the ge branch.
        TreeCase{"one_split",
                 {{1, 0.5f, 2, kPlus, 3, kMinus}, kTerminal, kTerminal},
                 1,
                 {+1, -1, -1, -1, +1}},
        // x < NaN holds for no x: the split is its ge branch.
        TreeCase{"nan_cut",
                 {{1, kNaN, 2, kPlus, 3, kMinus}, kTerminal, kTerminal},
                 0,
                 {-1, -1, -1, -1, -1}},
        // A branch into a split ignores its own purity.
        TreeCase{"two_levels",
                 {{1, 0.5f, 2, kMinus, 3, kPlus},
                  {2, 0.0f, 4, kPlus, 5, kMinus},
                  kTerminal,
                  kTerminal,
                  kTerminal},
                 2,
                 {+1, +1, +1, +1, -1}},
        // Record 3 is entered from record 1 and from record 2.
        TreeCase{"shared_record",
                 {{1, 0.5f, 2, 0.0f, 3, 0.0f},
                  {2, 0.0f, 4, kPlus, 3, 0.0f},
                  {2, 1.0f, 5, kMinus, 6, kPlus},
                  kTerminal,
                  kTerminal,
                  kTerminal},
                 3,
                 {+1, +1, -1, -1, +1}},
        // Tested values outside the event's words read its zero word.
        TreeCase{"cut_var_beyond_the_words",
                 {{60, 0.5f, 2, kPlus, 3, kMinus}, kTerminal, kTerminal},
                 1,
                 {+1, +1, +1, +1, +1}},
        TreeCase{"cut_var_0",
                 {{0, -0.5f, 2, kPlus, 3, kMinus}, kTerminal, kTerminal},
                 1,
                 {-1, -1, -1, -1, -1}},
        // Branches out of the tables, or back onto the walk's own path, end
        // the walk with their own purity.
        TreeCase{"branch_outside_the_tables",
                 {{1, 0.5f, 200, kPlus, 0, kMinus}},
                 1,
                 {+1, -1, -1, -1, +1}},
        TreeCase{"branch_back_onto_its_path",
                 {{1, 0.5f, 2, 0.0f, 3, kMinus}, {2, 0.0f, 1, kPlus, 3, kMinus}, kTerminal},
                 2,
                 {+1, -1, -1, -1, -1}},
        // Splits whose branches vote alike are folded away, inner ones first.
        TreeCase{"subtree_voting_alike",
                 {{1, 0.5f, 2, 0.0f, 3, kMinus},
                  {2, 0.0f, 4, kMinus, 5, 0.3f},
                  kTerminal,
                  kTerminal,
                  kTerminal},
                 0,
                 {-1, -1, -1, -1, -1}},
        // A purity equal to the threshold votes -1.
        TreeCase{"purity_at_the_threshold",
                 {{1, 0.5f, 2, kPurityCut, 3, kPlus}, kTerminal, kTerminal},
                 1,
                 {-1, +1, +1, +1, -1}}),
    [](const auto& test_info) { return test_info.param.name; });

}  // namespace
}  // namespace bdt::test
