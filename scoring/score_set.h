// Ensemble scoring of one tree set: every event walks every tree, each tree
// votes +1 or -1, and the score grows by vote x weight, tree by tree.
#pragma once

#include <cstdint>

#include "scoring/block_kernels.h"

namespace bdt {

// What runs after every tenth tree: the tree count and the scores so far.
using CutScan = void (*)(const int32_t& ntree, const float* score);

// How the kernels test cuts (see cut_ranks.h): by byte ranks for each pass
// whose cuts fit, else by 16-bit ranks when the set's cuts fit, else by the
// float values; by 16-bit ranks when they fit, else by values; by values.
enum class CutForm { narrowest, ranks, values };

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
                    CutForm form = CutForm::narrowest);

}  // namespace bdt
