// The cut scan after every tenth tree: efficiency, purity and background
// ratio over a ladder of score thresholds, on standard output and as rows
// of ntuple 10; then one row of ntuple 12 per event.
#pragma once

#include <cstdint>

namespace bdt {

// `score` holds the boosted score of events 1, 2, ... (at least as many
// entries as the two header counts add up to).
void check_purity(const int32_t& ntree, const float* score);

}  // namespace bdt
