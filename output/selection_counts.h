// Counting the events whose score reaches each threshold of the cut scan,
// double(score) >= threshold, without a pass over the scores per threshold.
//
// On the scan's own ladder of thresholds j x factor the thresholds a score
// reaches are one run of j, found from score / factor and settled against
// the exact products: one pass over the scores counts every threshold.
// Otherwise (factor zero or not finite, or a very long ladder) the scores
// are sorted once and each threshold costs a binary search, whatever order
// the thresholds come in.
#pragma once

#include <cstdint>

#include "state/analysis_state.h"

namespace bdt {

struct SortedScores {
  int32_t size = 0;  // NaN scores are left out: they reach no threshold
  float value[kMaxEvents];
};

// Sorts score[0 .. count - 1] (count <= kMaxEvents) into `out`.
void sort_scores(const float* score, int32_t count, SortedScores& out);

// How many scores s have double(s) >= threshold; none when the threshold
// is NaN. -0.0 and 0.0 count alike.
int32_t count_at_least(const SortedScores& sorted, double threshold);

inline constexpr int32_t kMaxLadder = 4096;

// Whether count_on_ladder takes thresholds j x factor, j = 0 .. thresholds - 1.
bool fits_ladder(int64_t thresholds, float factor);

// Which form of the count to run: the AVX2 one where the processor has it,
// or the portable one (they agree bit for bit).
enum class CountForm { best, portable };

// selected[j] = how many of score[0 .. count - 1] reach double(j) x
// double(factor) (an exact product), for j = 0 .. thresholds - 1.
void count_on_ladder(const float* score, int32_t count, int32_t thresholds, float factor,
                     int32_t* selected, CountForm form = CountForm::best);

}  // namespace bdt
