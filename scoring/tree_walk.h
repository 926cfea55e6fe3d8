// The bottom-up evaluation of a tree program (see tree_program.h), written
// once for every form of the cut test and every instruction set:
//   V(node) = (lt & V(lt_slot)) | (~lt & V(ge_slot))
// over `kBlocks` blocks of 64 events at once, which then share each node's
// decoding and slot loads. The cut test is the policy: lt(node, i) gives the
// mask of the events of block i below the node's cut (bit e: event e).
//
// Included by the kernel files only. Every function here is inlined into its
// caller and takes the caller's instruction set; so does a test that carries
// the caller's target attribute.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "scoring/tree_program.h"

namespace bdt::walk {

[[gnu::always_inline]] inline uint64_t select(uint64_t lt, uint64_t lt_value, uint64_t ge_value) {
  return (lt & lt_value) | (~lt & ge_value);
}

template <size_t... kBlock, typename Node, typename LtTest>
[[gnu::always_inline]] inline void node_step(std::index_sequence<kBlock...>, const Node& node,
                                             const LtTest& lt, const uint64_t* lt_value,
                                             const uint64_t* ge_value, uint64_t* out) {
  ((out[kBlock] = select(lt(node, kBlock), lt_value[kBlock], ge_value[kBlock])), ...);
}

}  // namespace bdt::walk

namespace bdt {

// The votes of the tree for each of the kBlocks blocks, in the bit order of
// the test's masks.
template <size_t kBlocks, typename Program, typename LtTest>
[[gnu::always_inline]] inline std::array<uint64_t, kBlocks> walk_tree(const Program& program,
                                                                      const LtTest& lt) {
  constexpr auto blocks = std::make_index_sequence<kBlocks>{};
  uint64_t value[kFirstNodeSlot + kMaxNodes][kBlocks];
  for (size_t i = 0; i < kBlocks; ++i) {
    value[kSlotMinus][i] = 0;
    value[kSlotPlus][i] = ~uint64_t{0};
  }
  for (int32_t j = 0; j < program.size; ++j) {
    const auto& node = program.node[j];
    walk::node_step(blocks, node, lt, value[node.lt_slot], value[node.ge_slot],
                    value[kFirstNodeSlot + j]);
  }
  std::array<uint64_t, kBlocks> votes;
  for (size_t i = 0; i < kBlocks; ++i) votes[i] = value[program.result_slot][i];
  return votes;
}

}  // namespace bdt
