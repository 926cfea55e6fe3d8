// Cut values replaced by ranks, so that the kernels compare 16-bit integers
// instead of floats: twice the events per instruction, and half the bytes.
//
// Each column's distinct cuts, sorted, c_0 < c_1 < ... < c_(n-1) (-0 and +0
// are one value; no program tests a NaN cut). The rank of an event value x
// is the number of cuts x is not below: n for a NaN x, which is below no
// cut. For every cut c_r and every x, NaN included,
//   x < c_r  <=>  rank(x) < r + 1,
// and a program node holds r + 1 for its cut. Ranks 0..n stay below 2^15,
// so a signed 16-bit compare orders them.
#pragma once

#include <cstdint>
#include <span>

#include "scoring/event_block.h"
#include "scoring/tree_program.h"
#include "state/analysis_state.h"

namespace bdt {

inline constexpr int32_t kMaxColumnCuts = 32767;  // ranks 0..n in a signed 16 bits
inline constexpr int32_t kMaxSetNodes = kMaxTrees * kMaxNodes;

// Ranks among fewer cuts, those of one pass's trees, fit a byte when each
// column holds at most kMaxPassCuts of them; stored minus 128. With p(R) the
// number of the pass's cuts below set rank R, the byte rank of x is
// p(rank(x)), and a node of set rank r + 1 gets p(r) + 1: for a cut of the
// pass, rank(x) < r + 1 <=> p(rank(x)) < p(r) + 1.
inline constexpr int32_t kMaxPassCuts = 255;
inline int8_t stored_byte_rank(uint32_t rank) { return static_cast<int8_t>(rank - 128u); }

struct CutTable {
  struct Pending {
    uint16_t column;
    float cut;
  };
  int32_t pending_count = 0;
  Pending pending[kMaxSetNodes];        // as collected, duplicates included
  int32_t start[kEventWords + 1] = {};  // column c: cut[start[c] .. start[c + 1] - 1]
  float cut[kMaxSetNodes];
};

// Empties the table.
void clear_cuts(CutTable& table);

// Adds the cuts of one program.
void add_cuts(CutTable& table, const TreeProgram& program);

// Sorts the cuts collected; false when some column holds more distinct cuts
// than ranks can tell apart, and the table must then not be used.
bool sort_cuts(CutTable& table);

// Fills `block` with the ranks of `events` (at most kBlockEvents of them)
// in every column that has cuts; the columns past their count hold the rank
// of 0.0.
void rank_events(const CutTable& table, EventRecords events, RankBlock& block);

// `program` with its cuts replaced by their ranks; every cut must be in the
// table.
void rank_program(const CutTable& table, const TreeProgram& program, RankedProgram& ranked);

struct PassRanks {
  // Column c: p(R) for set ranks R = 0 .. n at byte_rank[start[c] + R],
  // stored; `used` says whether the column has cuts in the pass.
  int32_t start[kEventWords + 1];
  bool used[kEventWords];
  int8_t byte_rank[kMaxSetNodes + kEventWords];
};

// Builds the byte ranks of the cuts `programs` test; false when some column
// holds more than kMaxPassCuts of them, and the table must then not be used.
bool rank_pass(const CutTable& table, std::span<const RankedProgram* const> programs,
               PassRanks& pass);

// The programs' set ranks replaced by their byte ranks.
void narrow_program(const PassRanks& pass, RankedProgram& program);

// `block` in byte ranks; only the columns the pass tests are filled.
void narrow_block(const PassRanks& pass, const RankBlock& block, ByteRankBlock& narrow);

}  // namespace bdt
