// The portable form of the block kernels: plain loops over the words of a
// block, which the compiler vectorises for whatever processor it targets.
// They run where AVX2 is missing, and the AVX2 form must match them bit for
// bit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "scoring/block_kernels.h"
#include "scoring/tree_walk.h"

namespace bdt {
namespace {

void load_block(EventRecords events, EventBlock& block) {
  const auto count = static_cast<int32_t>(events.size());
  const EventRecord* event = events.data();
  for (int32_t w = 0; w < kEventWords; ++w) {
    for (int32_t e = 0; e < count; ++e) block.word[w][e] = event[e][w];
    for (int32_t e = count; e < kBlockEvents; ++e) block.word[w][e] = 0.0f;
  }
}

// The comparisons go to a byte each, a loop compilers vectorise; eight
// bytes of 0 or 1 then fold into eight bits with one multiply, bit e of the
// group landing in bit 56 + e of the product.
uint64_t bit_mask(const uint8_t* bit) {
  uint64_t mask = 0;
  for (int g = 0; g < kBlockEvents / 8; ++g) {
    uint64_t bytes;
    std::memcpy(&bytes, bit + 8 * g, 8);
    mask |= ((bytes * 0x0102040810204080u) >> 56) << (8 * g);
  }
  return mask;
}

uint64_t lt_mask(const float* x, float cut) {
  uint8_t lt[kBlockEvents];
  for (int e = 0; e < kBlockEvents; ++e) lt[e] = x[e] < cut;
  return bit_mask(lt);
}

// x < cut from ranks (see cut_ranks.h).
template <typename Rank>
uint64_t ranked_lt_mask(const Rank* rank, Rank cut_rank) {
  uint8_t lt[kBlockEvents];
  for (int e = 0; e < kBlockEvents; ++e) lt[e] = rank[e] < cut_rank;
  return bit_mask(lt);
}

uint64_t tree_votes(const TreeProgram& program, const EventBlock& block) {
  return walk_tree<1>(program, [&](const ProgramNode& n, size_t) {
    return lt_mask(block.word[n.column], n.cut);
  })[0];
}

template <typename Block>
uint64_t ranked_tree_votes(const RankedProgram& program, const Block& block) {
  using Rank = std::remove_cvref_t<decltype(block.word[0][0])>;
  return walk_tree<1>(program, [&](const RankedNode& n, size_t) {
    return ranked_lt_mask(block.word[n.column], static_cast<Rank>(n.rank));
  })[0];
}

// vote x alpha + score; a NaN alpha replaces the score (see TreeGroup).
void add_votes(uint64_t votes, float plus, float minus, float* scores) {
  if (std::isnan(plus)) {
    for (int e = 0; e < kBlockEvents; ++e) scores[e] = plus;
    return;
  }
  for (int e = 0; e < kBlockEvents; ++e) scores[e] = ((votes >> e) & 1 ? plus : minus) + scores[e];
}

uint64_t score_block(const TreeGroup& group, const EventBlock& block, const float* in,
                     float* scores) {
  if (scores != in) std::copy(in, in + kBlockEvents, scores);
  uint64_t votes = 0;
  for (int32_t t = 0; t < group.size; ++t) {
    votes = tree_votes(group.program[t], block);
    add_votes(votes, group.plus[t], group.minus[t], scores);
  }
  return votes;
}

template <typename Block>
uint64_t score_ranks(const TreeGroup& group, const Block& block, const float* in, float* scores) {
  if (scores != in) std::copy(in, in + kBlockEvents, scores);
  uint64_t votes = 0;
  for (int32_t t = 0; t < group.size; ++t) {
    votes = ranked_tree_votes(group.ranked[t], block);
    add_votes(votes, group.plus[t], group.minus[t], scores);
  }
  return votes;
}

void score_byte_ranked_blocks(const TreeGroup& group, const ByteRankBlock* blocks, int32_t count,
                              const float* in, float* out, uint64_t* votes) {
  for (int32_t i = 0; i < count; ++i)
    votes[i] = score_ranks(group, blocks[i], in + kBlockEvents * i, out + kBlockEvents * i);
}

}  // namespace

const BlockKernels& portable_kernels() {
  static const BlockKernels kernels{load_block, score_block, score_ranks<RankBlock>,
                                    score_ranks<ByteRankBlock>, score_byte_ranked_blocks};
  return kernels;
}

}  // namespace bdt
