// Counting selected events from sorted scores: once the scores of a range of
// events are in ascending order, the events that reach a threshold are a
// tail of the list, found by one binary search, whatever order the
// thresholds come in.
#pragma once

#include <cstdint>

#include "state/analysis_state.h"

namespace bdt {

struct SortedScores {
  int32_t size = 0;  // NaN scores are left out: they reach no threshold
  float value[max_events];
};

// Sorts score[0 .. count - 1] (count <= max_events) into `out`.
void sort_scores(const float* score, int32_t count, SortedScores& out);

// How many scores s have double(s) >= threshold; none when the threshold
// is NaN. -0.0 and 0.0 count alike.
int32_t count_at_least(const SortedScores& sorted, double threshold);

}  // namespace bdt
