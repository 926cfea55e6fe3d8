// The straightforward scoring and cut scan: one tree at a time over every
// event, one pass over every score per threshold. Slow, and kept as the
// yardstick that the differential tests and the benchmarks hold the
// program's own scoring and scan against. Not part of the program.
#pragma once

#include <cstdint>

#include "scoring/score_set.h"

namespace bdt::test {

// The purity at the end of the walk of event i (1-based) through tree t of
// set k: below the cut (x < c) go to next_lt and take purity_lt, otherwise
// (x >= c, or either is NaN) to next_ge and purity_ge, until a node with
// next_lt 0 is entered.
float reference_walk_tree(int32_t k, int32_t t, int32_t i);

// Tree by tree: clear tree_index, vote pass, accumulation pass, weight sum,
// and the scan after every tenth tree.
void reference_score_set(const int32_t& k, CutScan scan);

// check_purity with a full pass over the scores at every threshold, the
// ntuple-12 rows taken from evt_var itself.
void reference_check_purity(const int32_t& ntree, const float* score);

}  // namespace bdt::test
