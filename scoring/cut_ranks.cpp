/*
 * Replaces the float cuts of a set of trees by small integers that sort the same way. The table is
 * cleared, filled from the programs and sorted before programs or events can be ranked against it.
 * A pass may then squeeze those ranks into bytes: rank_pass reads the programs' set ranks, so it
 * must run before narrow_program overwrites them.
 */
#include "scoring/cut_ranks.h"

#include <algorithm>

namespace bdt {

void clear_cuts(CutTable& table) {
  table.pending_count = 0;
  std::fill(std::begin(table.start), std::end(table.start), 0);
}

void add_cuts(CutTable& table, const TreeProgram& program) {
  for (int32_t j = 0; j < program.size; ++j)
    table.pending[table.pending_count++] = {program.node[j].column, program.node[j].cut};
}

bool sort_cuts(CutTable& table) {
  // By column first (a counting sort), then each column by value.
  int32_t count[kEventWords] = {};
  for (int32_t i = 0; i < table.pending_count; ++i) ++count[table.pending[i].column];
  int32_t next[kEventWords];
  for (int32_t c = 0, at = 0; c < kEventWords; at += count[c], ++c) next[c] = at;
  for (int32_t i = 0; i < table.pending_count; ++i)
    table.cut[next[table.pending[i].column]++] = table.pending[i].cut;

  bool fits = true;
  int32_t kept = 0;
  // count keeps the sizes from before duplicates go, so at follows the old layout and kept the
  // packed one. As kept never passes at, the copy overwrites no cut still to be read.
  for (int32_t c = 0, at = 0; c < kEventWords; at += count[c], ++c) {
    float* first = table.cut + at;
    std::sort(first, first + count[c]);
    // == makes -0 and +0 one cut.
    float* last = std::unique(first, first + count[c]);
    table.start[c] = kept;
    if (kept != at) last = std::copy(first, last, table.cut + kept);  // closes the gap
    kept = static_cast<int32_t>(last - table.cut);
    fits = fits && kept - table.start[c] <= kMaxColumnCuts;
  }
  table.start[kEventWords] = kept;
  return fits;
}

void rank_program(const CutTable& table, const TreeProgram& program, RankedProgram& ranked) {
  ranked.size = program.size;
  ranked.result_slot = program.result_slot;
  for (int32_t j = 0; j < program.size; ++j) {
    const ProgramNode& n = program.node[j];
    const float* first = table.cut + table.start[n.column];
    const float* last = table.cut + table.start[n.column + 1];
    // With cuts 1, 2, 5 in the column, a node testing 2 finds r = 1 and stores 2.
    const auto r = static_cast<uint32_t>(std::lower_bound(first, last, n.cut) - first);
    ranked.node[j] = {static_cast<int16_t>(r + 1), static_cast<uint8_t>(n.column), n.lt_slot,
                      n.ge_slot};
  }
}

void rank_events(const CutTable& table, EventRecords events, RankBlock& block) {
  const auto count = static_cast<int32_t>(events.size());
  for (int32_t c = 0; c < kEventWords; ++c) {
    const float* cut = table.cut + table.start[c];
    const auto n = static_cast<uint32_t>(table.start[c + 1] - table.start[c]);
    // The last step of the search reads cut[at] unconditionally, which in an empty column would
    // lie outside it.
    if (n == 0) continue;
    float x[kBlockEvents];
    for (int32_t e = 0; e < count; ++e) x[e] = events[static_cast<size_t>(e)][c];
    std::fill(x + count, x + kBlockEvents, 0.0f);
    // A branch-free binary search for all events at once, so that the
    // searches overlap: rank(x) lies in [at, at + len] throughout. A mask,
    // not a conditional, keeps compilers from branching on the compare.
    uint32_t at[kBlockEvents] = {};
    // With cuts 1, 2, 5 and x = 2, at moves to 1 as x < 2 fails, stays there as x < 5 holds, and
    // the final compare gives rank 2. A NaN fails every compare and ends at n.
    for (uint32_t len = n; len > 1; len -= len / 2) {
      const uint32_t half = len / 2;
      for (int32_t e = 0; e < kBlockEvents; ++e)
        at[e] += half & (static_cast<uint32_t>(x[e] < cut[at[e] + half]) - 1u);
    }
    for (int32_t e = 0; e < kBlockEvents; ++e)
      block.word[c][e] =
          static_cast<int16_t>(at[e] + 1u - static_cast<uint32_t>(x[e] < cut[at[e]]));
  }
}

bool rank_pass(const CutTable& table, std::span<const RankedProgram* const> programs,
               PassRanks& pass) {
  // Marks each cut of the pass with 1 at its set rank, then sums.
  for (int32_t c = 0; c <= kEventWords; ++c) pass.start[c] = table.start[c] + c;
  std::fill(std::begin(pass.used), std::end(pass.used), false);
  std::fill(pass.byte_rank, pass.byte_rank + pass.start[kEventWords], int8_t{0});
  for (const RankedProgram* program : programs) {
    for (int32_t j = 0; j < program->size; ++j) {
      const RankedNode& n = program->node[j];
      pass.used[n.column] = true;
      pass.byte_rank[pass.start[n.column] + n.rank - 1] = 1;
    }
  }
  bool fits = true;
  for (int32_t c = 0; c < kEventWords; ++c) {
    uint32_t below = 0;
    // If cuts 0 and 2 of four are marked, 1 0 1 0 0 becomes 0 1 1 2 2 before the shift by 128.
    // Each mark is read before its sum replaces it.
    for (int32_t at = pass.start[c]; at < pass.start[c + 1]; ++at) {
      const bool cut = pass.byte_rank[at] != 0;
      pass.byte_rank[at] = stored_byte_rank(below);
      below += cut;
    }
    // A count of 255 is stored as 127; 256 would wrap to -128 and sort lowest.
    fits = fits && below <= static_cast<uint32_t>(kMaxPassCuts);
  }
  return fits;
}

void narrow_program(const PassRanks& pass, RankedProgram& program) {
  for (int32_t j = 0; j < program.size; ++j) {
    RankedNode& n = program.node[j];
    const int8_t below = pass.byte_rank[pass.start[n.column] + n.rank - 1];
    // A cut is not counted below itself, so the stored value is at most 126 and adding 1 still
    // fits a byte. Narrowing the same program twice would look up a byte rank as a set rank.
    n.rank = static_cast<int16_t>(below + 1);
  }
}

void narrow_block(const PassRanks& pass, const RankBlock& block, ByteRankBlock& narrow) {
  for (int32_t c = 0; c < kEventWords; ++c) {
    if (!pass.used[c]) continue;
    const int8_t* p = pass.byte_rank + pass.start[c];
    for (int32_t e = 0; e < kBlockEvents; ++e) narrow.word[c][e] = p[block.word[c][e]];
  }
}

}  // namespace bdt
