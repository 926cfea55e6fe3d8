// Ensemble scoring of one tree set: every event walks every tree, each tree
// votes +1 or -1, and the score grows by vote x weight, tree by tree.
#pragma once

#include <cstdint>

namespace bdt {

// Scores tree set k (1..4) and calls check_purity after every tenth tree.
void score_set(const int32_t& k);

// The purity at the end of the walk of event i (1-based) through tree t of
// set k: below the cut (x < c) go to next_lt and take purity_lt, otherwise
// (x >= c, or either is NaN) to next_ge and purity_ge, until a node with
// next_lt 0 is entered.
float walk_tree(int32_t k, int32_t t, int32_t i);

}  // namespace bdt
