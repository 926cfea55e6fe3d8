// Ensemble scoring of one tree set: every event walks every tree, each tree
// votes +1 or -1, and the score grows by vote x weight, tree by tree.
#pragma once

#include <cstdint>

#include "scoring/block_kernels.h"

namespace bdt {

// What runs after every tenth tree: the tree count and the scores so far.
using CutScan = void (*)(const int32_t& ntree, const float* score);

// How the kernels test cuts: by the ranks of cuts and values (cut_ranks.h)
// whenever every column's cuts fit, or always by the float values.
enum class CutForm { ranks_when_they_fit, values };

// Scores tree set k (1..4) and calls check_purity after every tenth tree.
void score_set(const int32_t& k);

// The same with another scan and a chosen form of the inner loops.
//
// Ten trees at a time are added over blocks of events that stay in cache,
// each score still summed in tree order. Whenever the scan runs, and at the
// end, tree_combined, alpha_sum and tree_index are exactly what adding one
// tree at a time leaves: tree_index holds the votes of the latest tree for
// events 1..nevt_test in column k and 0 everywhere else.
void score_set_with(const int32_t& k, CutScan scan, const BlockKernels& kernels,
                    CutForm form = CutForm::ranks_when_they_fit);

}  // namespace bdt
