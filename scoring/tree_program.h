// A tree recompiled for scoring blocks of events at once.
//
// Only the vote of a walk matters, and it is fixed by the branch that ends
// the walk, so every branch is reduced to a value: +1, -1, or "ask the next
// split". A split whose two branches give the same value is dropped, which
// removes every subtree that votes the same everywhere. What remains is
// evaluated bottom-up over event bit masks, with no branch per event:
//   V(split) = (lt_mask & V(next_lt)) | (~lt_mask & V(next_ge))
// where lt_mask has a bit set for every event with value < cut.
#pragma once

#include <cstdint>
#include <span>

#include "state/analysis_state.h"

namespace bdt {

// Value slots: 0 holds "all events vote -1", 1 "all vote +1", and slot
// j + 2 the result of program node j.
inline constexpr uint8_t kSlotMinus = 0;
inline constexpr uint8_t kSlotPlus = 1;
inline constexpr int32_t kFirstNodeSlot = 2;

struct ProgramNode {
  float cut;        // x < cut takes the lt branch; equal or NaN the ge branch
  uint16_t column;  // 0-based event word tested
  uint8_t lt_slot;  // value of the branch below the cut
  uint8_t ge_slot;  // value of the other branch
};

struct TreeProgram {
  int32_t size = 0;                  // nodes, every one after the nodes it reads
  uint8_t result_slot = kSlotMinus;  // the tree's vote; a constant when size is 0
  ProgramNode node[kMaxNodes];
};

// The same program with each cut replaced by its rank among the cuts of its
// column (see cut_ranks.h): x < cut becomes a 16-bit integer compare.
struct RankedNode {
  int16_t rank;    // x < cut is rank(x) < rank, stored as cut_ranks.h says
  uint8_t column;  // 0-based event word tested
  uint8_t lt_slot;
  uint8_t ge_slot;
};

struct RankedProgram {
  int32_t size = 0;
  uint8_t result_slot = kSlotMinus;
  RankedNode node[kMaxNodes];
};

// The node records of one tree, record n at index n - 1, laid out as the
// model reader fills them; at most kMaxNodes records, all of the same count.
struct TreeNodes {
  std::span<const float> purity_lt;
  std::span<const float> purity_ge;
  std::span<const int32_t> next_lt;  // 0 marks a terminal record
  std::span<const int32_t> next_ge;
  std::span<const float> cut_value;
  std::span<const int32_t> cut_var;  // event word tested, 1..kEventWords
};

// Tree t (1-based) of set k (1-based) in treeinfo.
inline TreeNodes tree_nodes(int32_t k, int32_t t) {
  const int32_t s = k - 1, tree = t - 1;
  return {treeinfo.purity_lt[s][tree], treeinfo.purity_ge[s][tree], treeinfo.next_lt[s][tree],
          treeinfo.next_ge[s][tree],   treeinfo.cut_value[s][tree], treeinfo.cut_var[s][tree]};
}

// Compiles `tree` with vote threshold purity_cut. Only records a walk can
// reach are read. A model refused by the reader cannot reach this; should
// one anyway, a branch to a record outside the tree's records, or back onto its own
// path, ends the walk there with that branch's purity, and a tested value
// outside the event's words reads its zero word. No program node has a NaN
// cut: x < NaN holds for no x, so such a test is its ge branch.
void compile_tree(const TreeNodes& tree, float purity_cut, TreeProgram& program);

}  // namespace bdt
