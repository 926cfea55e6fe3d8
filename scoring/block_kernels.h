// The inner loops of the scoring, in a portable form and, where the
// processor has it, an AVX2 form. Both give bit-identical results.
#pragma once

#include <cstdint>

#include "scoring/event_block.h"
#include "scoring/tree_program.h"

namespace bdt {

inline constexpr int32_t kGroupTrees = 10;  // trees between two cut scans

// Consecutive trees of one set, scored together over each block of events.
struct TreeGroup {
  int32_t size = 0;                   // 1..kGroupTrees
  TreeProgram program[kGroupTrees];   // filled when cuts are tested by value
  RankedProgram ranked[kGroupTrees];  // filled when the set's cuts are ranked
  float plus[kGroupTrees];            // +1 x alpha of each tree
  float minus[kGroupTrees];           // -1 x alpha of each tree
};

// A score grows by vote x alpha, the product first (see nan_order.h), and
// +-1 x a NaN alpha is that NaN itself: a NaN alpha therefore replaces every
// score by itself (plus), whatever the vote and whatever NaN the score held.

struct BlockKernels {
  // Fills `block` from `events` (at most kBlockEvents of them); the columns
  // past their count are 0.0.
  void (*load_block)(EventRecords events, EventBlock& block);

  // Adds the votes x weights of the group's trees, in tree order, to
  // in[0 .. kBlockEvents - 1] and leaves the sums in out[0 ..
  // kBlockEvents - 1] (the same array or one apart); returns the last
  // tree's votes (bit e set: event e voted +1).
  uint64_t (*score_block)(const TreeGroup& group, const EventBlock& block, const float* in,
                          float* out);

  // The same from the group's ranked programs and a block of ranks.
  uint64_t (*score_ranked_block)(const TreeGroup& group, const RankBlock& block, const float* in,
                                 float* out);

  // The same from the group's ranked programs narrowed to byte ranks.
  uint64_t (*score_byte_ranked_block)(const TreeGroup& group, const ByteRankBlock& block,
                                      const float* in, float* out);

  // score_byte_ranked_block for blocks[0 .. count - 1], with the scores of
  // blocks[i] from kBlockEvents * i on and votes[i] its votes. The AVX2
  // form walks each tree over two blocks at once, so that they share the
  // work of every node.
  void (*score_byte_ranked_blocks)(const TreeGroup& group, const ByteRankBlock* blocks,
                                   int32_t count, const float* in, float* out, uint64_t* votes);
};

const BlockKernels& portable_kernels();
const BlockKernels* avx2_kernels();  // nullptr unless this processor has AVX2
const BlockKernels& best_kernels();

}  // namespace bdt
