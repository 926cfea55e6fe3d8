// The AVX2 form of the block kernels. Each function carries its own target
// attribute, so the rest of the program stays free of AVX2 instructions and
// runs on any x86-64; avx2_kernels() hands these out only after asking the
// processor.
#include <array>
#include <cmath>

#include "scoring/block_kernels.h"
#include "scoring/tree_walk.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BDT_HAVE_AVX2_KERNELS 1
#include <immintrin.h>
#endif

namespace bdt {

#ifdef BDT_HAVE_AVX2_KERNELS
namespace {

#define BDT_AVX2 __attribute__((target("avx2")))

// Transposes words w0 .. w0 + 7 of events e0 .. e0 + 7 into the block's
// columns e0 .. e0 + 7.
BDT_AVX2 void transpose_tile(const EventRecord* event, int32_t e0, int32_t w0, EventBlock& block) {
  __m256 r[8];
  for (int i = 0; i < 8; ++i) r[i] = _mm256_loadu_ps(&event[e0 + i][w0]);
  __m256 t[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_ps(r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_ps(r[2 * i], r[2 * i + 1]);
  }
  __m256 u[8];
  for (int i = 0; i < 2; ++i) {
    u[4 * i + 0] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0x44);
    u[4 * i + 1] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0xEE);
    u[4 * i + 2] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0x44);
    u[4 * i + 3] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0xEE);
  }
  for (int j = 0; j < 4; ++j) {
    _mm256_store_ps(&block.word[w0 + j][e0], _mm256_permute2f128_ps(u[j], u[4 + j], 0x20));
    _mm256_store_ps(&block.word[w0 + 4 + j][e0], _mm256_permute2f128_ps(u[j], u[4 + j], 0x31));
  }
}

BDT_AVX2 void load_block(EventRecords events, EventBlock& block) {
  if (events.size() < kBlockEvents) {
    portable_kernels().load_block(events, block);
    return;
  }
  // Tiles of 8 words; the last one overlaps its neighbour so that no load
  // runs past the 54 words of an event.
  static constexpr int32_t tile_words[] = {0, 8, 16, 24, 32, 40, kEventWords - 8};
  for (int32_t e0 = 0; e0 < kBlockEvents; e0 += 8)
    for (int32_t w0 : tile_words) transpose_tile(events.data(), e0, w0, block);
}

// Masks of x < cut for 32 events, one bit per event. Ordered comparison:
// NaN on either side leaves the bit clear. The packs work within 128-bit
// lanes, so the bits come out by groups of four events in the order
//   0-3, 8-11, 16-19, 24-27, 4-7, 12-15, 20-23, 28-31
// ("lane order"). The bottom-up evaluation only ANDs and ORs whole masks,
// so the order is undone once per tree, not once per node.
BDT_AVX2 inline uint32_t lt_bits(const float* x, __m256 cut) {
  // cut > x is x < cut with the load folded into the compare.
  const __m256i a = _mm256_castps_si256(_mm256_cmp_ps(cut, _mm256_load_ps(x), _CMP_GT_OQ));
  const __m256i b = _mm256_castps_si256(_mm256_cmp_ps(cut, _mm256_load_ps(x + 8), _CMP_GT_OQ));
  const __m256i c = _mm256_castps_si256(_mm256_cmp_ps(cut, _mm256_load_ps(x + 16), _CMP_GT_OQ));
  const __m256i d = _mm256_castps_si256(_mm256_cmp_ps(cut, _mm256_load_ps(x + 24), _CMP_GT_OQ));
  const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
  return static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
}

// Event order from lane order: nibble k of the result is nibble k / 2 of
// the input for even k and nibble 4 + k / 2 for odd k.
inline uint32_t event_order(uint32_t lanes) {
  uint32_t events = 0;
  for (int k = 0; k < 8; ++k) events |= ((lanes >> (4 * ((k & 1) * 4 + k / 2))) & 0xFu) << (4 * k);
  return events;
}

BDT_AVX2 uint64_t tree_votes(const TreeProgram& program, const EventBlock& block) {
  return walk_tree<1>(program, [&](const ProgramNode& n, size_t) BDT_AVX2 {
    const float* x = block.word[n.column];
    const __m256 cut = _mm256_set1_ps(n.cut);
    return lt_bits(x, cut) | uint64_t{lt_bits(x + 32, cut)} << 32;
  })[0];  // lane order in each half
}

// Adds vote x alpha to 32 scores from votes in lane order. Each lane shifts
// its event's bit into the sign bit, which is all blendv looks at: event
// 8c + i sits at bit 4c + i for i < 4 and at bit 16 + 4c + (i - 4) above.
BDT_AVX2 inline void add_votes32(uint32_t votes, __m256 plus, __m256 minus, __m256* s) {
  const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(votes));
  for (int c = 0; c < 4; ++c) {
    const int low = 31 - 4 * c, high = 15 - 4 * c;
    const __m256i shift =
        _mm256_setr_epi32(low, low - 1, low - 2, low - 3, high, high - 1, high - 2, high - 3);
    const __m256 sign = _mm256_castsi256_ps(_mm256_sllv_epi32(v, shift));
    s[c] = _mm256_add_ps(_mm256_blendv_ps(minus, plus, sign), s[c]);
  }
}

// Adds one tree's votes for 64 events (two halves of 32, in the order
// AddVotes32 takes) times its alpha to the scores s[0..7]; a NaN alpha
// replaces every score (see TreeGroup).
template <void (*AddVotes32)(uint32_t, __m256, __m256, __m256*)>
BDT_AVX2 inline void add_tree_votes(const TreeGroup& group, int32_t t, uint64_t votes, __m256* s) {
  const float p = group.plus[t];
  const __m256 plus = _mm256_set1_ps(p), minus = _mm256_set1_ps(group.minus[t]);
  if (std::isnan(p)) {
    for (int c = 0; c < kBlockEvents / 8; ++c) s[c] = plus;
    return;
  }
  AddVotes32(static_cast<uint32_t>(votes), plus, minus, s);
  AddVotes32(static_cast<uint32_t>(votes >> 32), plus, minus, s + 4);
}

BDT_AVX2 uint64_t score_block(const TreeGroup& group, const EventBlock& block, const float* in,
                              float* scores) {
  __m256 s[kBlockEvents / 8];
  for (int c = 0; c < kBlockEvents / 8; ++c) s[c] = _mm256_loadu_ps(in + 8 * c);
  uint64_t votes = 0;
  for (int32_t t = 0; t < group.size; ++t) {
    votes = tree_votes(group.program[t], block);
    add_tree_votes<add_votes32>(group, t, votes, s);
  }
  for (int c = 0; c < kBlockEvents / 8; ++c) _mm256_storeu_ps(scores + 8 * c, s[c]);
  return event_order(static_cast<uint32_t>(votes)) |
         uint64_t{event_order(static_cast<uint32_t>(votes >> 32))} << 32;
}

// Masks of x < cut for 32 events from their ranks (see cut_ranks.h), the
// loads folded into the compares. The pack works within 128-bit lanes: the
// bits come out by groups of eight events in the order 0-7, 16-23, 8-15,
// 24-31, undone once per tree.
BDT_AVX2 inline uint32_t ranked_lt_bits(const int16_t* rank, __m256i cut_rank) {
  const auto* r = reinterpret_cast<const __m256i*>(rank);
  const __m256i a = _mm256_cmpgt_epi16(cut_rank, _mm256_load_si256(r));
  const __m256i b = _mm256_cmpgt_epi16(cut_rank, _mm256_load_si256(r + 1));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(a, b)));
}

// Event order from the order of ranked_lt_bits, in both halves at once:
// bytes 1 and 2 of each half change places.
inline uint64_t ranked_event_order(uint64_t lanes) {
  return (lanes & 0xFF0000FFFF0000FFu) | ((lanes >> 8) & 0x0000FF000000FF00u) |
         ((lanes << 8) & 0x00FF000000FF0000u);
}

BDT_AVX2 uint64_t ranked_tree_votes(const RankedProgram& program, const RankBlock& block) {
  return ranked_event_order(walk_tree<1>(program, [&](const RankedNode& n, size_t) BDT_AVX2 {
    const int16_t* x = block.word[n.column];
    const __m256i cut_rank = _mm256_set1_epi16(n.rank);
    return ranked_lt_bits(x, cut_rank) | uint64_t{ranked_lt_bits(x + 32, cut_rank)} << 32;
  })[0]);
}

// Adds vote x alpha to 32 scores from votes in event order: event 8c + i
// shifts its bit into the sign bit of its lane.
BDT_AVX2 inline void add_event_votes32(uint32_t votes, __m256 plus, __m256 minus, __m256* s) {
  const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(votes));
  for (int c = 0; c < 4; ++c) {
    const int top = 31 - 8 * c;
    const __m256i shift =
        _mm256_setr_epi32(top, top - 1, top - 2, top - 3, top - 4, top - 5, top - 6, top - 7);
    const __m256 sign = _mm256_castsi256_ps(_mm256_sllv_epi32(v, shift));
    s[c] = _mm256_add_ps(_mm256_blendv_ps(minus, plus, sign), s[c]);
  }
}

// x < cut for 64 events from their byte ranks: one compare of 32 events,
// and the bits come out in event order.
BDT_AVX2 inline uint64_t byte_lt_bits(const int8_t* rank, __m256i cut_rank) {
  const auto* x = reinterpret_cast<const __m256i*>(rank);
  const auto low = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(cut_rank, _mm256_load_si256(x))));
  const auto high = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpgt_epi8(cut_rank, _mm256_load_si256(x + 1))));
  return low | uint64_t{high} << 32;
}

// Byte ranks of `count` blocks (1 or 2) walked together: with two, each
// node, its broadcast cut and its slots serve 128 events.
template <size_t kCount>
BDT_AVX2 std::array<uint64_t, kCount> byte_ranked_votes(const RankedProgram& program,
                                                        const ByteRankBlock* blocks) {
  return walk_tree<kCount>(program, [&](const RankedNode& n, size_t i) BDT_AVX2 {
    return byte_lt_bits(blocks[i].word[n.column], _mm256_set1_epi8(static_cast<char>(n.rank)));
  });
}

BDT_AVX2 uint64_t byte_ranked_tree_votes(const RankedProgram& program, const ByteRankBlock& block) {
  return byte_ranked_votes<1>(program, &block)[0];
}

// Scores from votes in event order, as score_block.
template <typename Block, uint64_t (*kTreeVotes)(const RankedProgram&, const Block&)>
BDT_AVX2 uint64_t score_ranks(const TreeGroup& group, const Block& block, const float* in,
                              float* scores) {
  __m256 s[kBlockEvents / 8];
  for (int c = 0; c < kBlockEvents / 8; ++c) s[c] = _mm256_loadu_ps(in + 8 * c);
  uint64_t votes = 0;
  for (int32_t t = 0; t < group.size; ++t) {
    votes = kTreeVotes(group.ranked[t], block);
    add_tree_votes<add_event_votes32>(group, t, votes, s);
  }
  for (int c = 0; c < kBlockEvents / 8; ++c) _mm256_storeu_ps(scores + 8 * c, s[c]);
  return votes;
}

// score_ranks over two blocks of byte ranks.
BDT_AVX2 void score_byte_pair(const TreeGroup& group, const ByteRankBlock* blocks, const float* in,
                              float* out, uint64_t* votes) {
  __m256 s[2][kBlockEvents / 8];
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < kBlockEvents / 8; ++c)
      s[i][c] = _mm256_loadu_ps(in + kBlockEvents * i + 8 * c);
  std::array<uint64_t, 2> pair{};
  for (int32_t t = 0; t < group.size; ++t) {
    pair = byte_ranked_votes<2>(group.ranked[t], blocks);
    for (int i = 0; i < 2; ++i)
      add_tree_votes<add_event_votes32>(group, t, pair[static_cast<size_t>(i)], s[i]);
  }
  for (int i = 0; i < 2; ++i) {
    for (int c = 0; c < kBlockEvents / 8; ++c)
      _mm256_storeu_ps(out + kBlockEvents * i + 8 * c, s[i][c]);
    votes[i] = pair[static_cast<size_t>(i)];
  }
}

BDT_AVX2 void score_byte_ranked_blocks(const TreeGroup& group, const ByteRankBlock* blocks,
                                       int32_t count, const float* in, float* out,
                                       uint64_t* votes) {
  int32_t i = 0;
  for (; i + 1 < count; i += 2)
    score_byte_pair(group, blocks + i, in + kBlockEvents * i, out + kBlockEvents * i, votes + i);
  if (i < count)
    votes[i] = score_ranks<ByteRankBlock, byte_ranked_tree_votes>(
        group, blocks[i], in + kBlockEvents * i, out + kBlockEvents * i);
}

#undef BDT_AVX2

}  // namespace

const BlockKernels* avx2_kernels() {
  static const BlockKernels kernels{
      load_block, score_block, score_ranks<RankBlock, ranked_tree_votes>,
      score_ranks<ByteRankBlock, byte_ranked_tree_votes>, score_byte_ranked_blocks};
  return __builtin_cpu_supports("avx2") ? &kernels : nullptr;
}

#else

const BlockKernels* avx2_kernels() { return nullptr; }

#endif

const BlockKernels& best_kernels() {
  static const BlockKernels& chosen = avx2_kernels() ? *avx2_kernels() : portable_kernels();
  return chosen;
}

}  // namespace bdt
