// Ranks must answer x < cut exactly as the float compare does, for every
// value and cut the formats can hold: values equal to a cut or one step
// beside it, both zeros, both infinities, subnormals, NaNs of either sign.
#include "scoring/cut_ranks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace bdt::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
constexpr float kMin = std::numeric_limits<float>::min();  // smallest normal
constexpr float kMax = std::numeric_limits<float>::max();
constexpr uint16_t kColumn = 3;

const std::vector<float> kCuts = {-kInf, -kMax,     -1.5f, -kMin, -kTiny, -0.0f, 0.0f,
                                  kTiny, 2 * kTiny, kMin,  1.0f,  1.5f,   kMax,  kInf};

// Every cut, the values one step either side of it, and the odd ones.
std::vector<float> probe_values() {
  std::vector<float> x = {kNaN, -kNaN, 0.0f, -0.0f, 1.25f, -7.0f};
  for (float c : kCuts) {
    x.push_back(c);
    x.push_back(std::nextafter(c, -kInf));
    x.push_back(std::nextafter(c, kInf));
  }
  return x;
}

// One program testing `cuts` in kColumn, a chain so none folds away.
void program_of(const std::vector<float>& cuts, TreeProgram& program) {
  program.size = static_cast<int32_t>(cuts.size());
  for (size_t j = 0; j < cuts.size(); ++j)
    program.node[j] = {cuts[j], kColumn,
                       j == 0 ? kSlotPlus : static_cast<uint8_t>(kFirstNodeSlot + j - 1),
                       kSlotMinus};
  program.result_slot = static_cast<uint8_t>(kFirstNodeSlot + cuts.size() - 1);
}

CutTable table;
EventRecord events[kBlockEvents];

// Ranks of the probe values in blocks of at most kBlockEvents, in order.
std::vector<int16_t> ranks_of(const std::vector<float>& x) {
  std::vector<int16_t> ranks;
  for (size_t first = 0; first < x.size(); first += kBlockEvents) {
    const size_t count = std::min<size_t>(kBlockEvents, x.size() - first);
    for (size_t e = 0; e < count; ++e) events[e][kColumn] = x[first + e];
    RankBlock block;
    rank_events(table, EventRecords(events, count), block);
    ranks.insert(ranks.end(), block.word[kColumn], block.word[kColumn] + count);
  }
  return ranks;
}

TEST(CutRanks, RanksCompareAsTheValuesDo) {
  TreeProgram program;
  program_of(kCuts, program);
  clear_cuts(table);
  add_cuts(table, program);
  add_cuts(table, program);  // duplicates count once
  ASSERT_TRUE(sort_cuts(table));
  // -0 and +0 are one cut.
  EXPECT_EQ(table.start[kColumn + 1] - table.start[kColumn],
            static_cast<int32_t>(kCuts.size()) - 1);
  RankedProgram ranked;
  rank_program(table, program, ranked);
  ASSERT_EQ(ranked.size, program.size);

  const std::vector<float> x = probe_values();
  const std::vector<int16_t> rank = ranks_of(x);
  for (int32_t j = 0; j < program.size; ++j) {
    EXPECT_EQ(ranked.node[j].column, kColumn);
    EXPECT_EQ(ranked.node[j].lt_slot, program.node[j].lt_slot);
    EXPECT_EQ(ranked.node[j].ge_slot, program.node[j].ge_slot);
    for (size_t i = 0; i < x.size(); ++i)
      EXPECT_EQ(rank[i] < ranked.node[j].rank, x[i] < program.node[j].cut)
          << x[i] << " < " << program.node[j].cut;
  }
}

// A pass holding some of the set's cuts: byte ranks answer for those.
TEST(CutRanks, ByteRanksCompareAsTheValuesDo) {
  TreeProgram set_program;
  program_of(kCuts, set_program);
  clear_cuts(table);
  add_cuts(table, set_program);
  ASSERT_TRUE(sort_cuts(table));
  const std::vector<float> pass_cuts = {-kInf, -kTiny, 0.0f, 1.0f, kInf};
  TreeProgram program;
  program_of(pass_cuts, program);
  RankedProgram ranked;
  rank_program(table, program, ranked);
  const RankedProgram* programs[] = {&ranked};
  static PassRanks pass;
  ASSERT_TRUE(rank_pass(table, programs, pass));
  narrow_program(pass, ranked);

  const std::vector<float> x = probe_values();
  const std::vector<int16_t> wide = ranks_of(x);
  for (size_t first = 0; first < x.size(); first += kBlockEvents) {
    RankBlock block;
    const size_t count = std::min<size_t>(kBlockEvents, x.size() - first);
    std::copy(wide.begin() + static_cast<ptrdiff_t>(first),
              wide.begin() + static_cast<ptrdiff_t>(first + count), block.word[kColumn]);
    ByteRankBlock narrow;
    narrow_block(pass, block, narrow);
    for (int32_t j = 0; j < ranked.size; ++j)
      for (size_t e = 0; e < count; ++e)
        EXPECT_EQ(narrow.word[kColumn][e] < ranked.node[j].rank, x[first + e] < program.node[j].cut)
            << x[first + e] << " < " << program.node[j].cut;
  }
}

// More distinct cuts in a column than 16 bits rank, or than a byte ranks in
// one pass: the table says so, and the caller falls back.
TEST(CutRanks, TooManyCutsForTheRanks) {
  TreeProgram program;
  clear_cuts(table);
  float cut = 0.0f;
  for (int32_t t = 0; t <= kMaxColumnCuts / kMaxNodes; ++t) {
    std::vector<float> cuts;
    for (int32_t j = 0; j < kMaxNodes; ++j) cuts.push_back(cut++);
    program_of(cuts, program);
    add_cuts(table, program);
  }
  EXPECT_FALSE(sort_cuts(table));

  // Three trees of kMaxNodes cuts each, all different.
  clear_cuts(table);
  TreeProgram tree[3];
  for (int i = 0; i < 3; ++i) {
    std::vector<float> cuts;
    for (int32_t j = 0; j < kMaxNodes; ++j) cuts.push_back(static_cast<float>(i * kMaxNodes + j));
    program_of(cuts, tree[i]);
    add_cuts(table, tree[i]);
  }
  ASSERT_TRUE(sort_cuts(table));
  RankedProgram ranked[3];
  const RankedProgram* programs[3];
  for (int i = 0; i < 3; ++i) {
    rank_program(table, tree[i], ranked[i]);
    programs[i] = &ranked[i];
  }
  static PassRanks pass;
  EXPECT_TRUE(rank_pass(table, {programs, 2}, pass));  // 178 cuts
  EXPECT_FALSE(rank_pass(table, programs, pass));      // 267 cuts
}

}  // namespace
}  // namespace bdt::test
