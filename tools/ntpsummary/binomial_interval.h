// Exact (Clopper-Pearson) intervals for an efficiency k/n: the range of
// true efficiencies under which a count as extreme as k has at least the
// stated probability. They never leave 0..1 and stay honest where k is 0,
// n, or small, which is where a cut on a good classifier ends up.
#pragma once

#include <cstdint>

namespace bdt::summary {

// The central interval's coverage: one standard deviation of a normal.
inline constexpr double kOneSigmaCoverage = 0.682689492137086;
// The one-sided limit quoted when nothing is selected.
inline constexpr double kUpperLimitCoverage = 0.95;

struct Interval {
  double lo = 0, hi = 1;
};

// The central interval of k successes in n trials at `coverage`
// (equal tails); lo is 0 at k == 0, hi is 1 at k == n. n must be > 0.
Interval clopper_pearson(uint64_t k, uint64_t n, double coverage = kOneSigmaCoverage);

// The one-sided upper limit on the efficiency at `coverage` from k of n
// (for k == 0: 1 - (1 - coverage)^(1/n)).
double upper_limit(uint64_t k, uint64_t n, double coverage = kUpperLimitCoverage);

}  // namespace bdt::summary
