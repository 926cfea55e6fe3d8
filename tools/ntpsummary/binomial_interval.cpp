#include "tools/ntpsummary/binomial_interval.h"

#include <boost/math/special_functions/beta.hpp>

namespace bdt::summary {

// The Clopper-Pearson limits are quantiles of beta distributions:
// P(X >= k | p_lo) = tail and P(X <= k | p_hi) = tail give
// p_lo = I^-1(tail; k, n - k + 1) and p_hi = I^-1(1 - tail; k + 1, n - k).
Interval clopper_pearson(uint64_t k, uint64_t n, double coverage) {
  const double tail = (1 - coverage) / 2;
  const auto dk = static_cast<double>(k), dn = static_cast<double>(n);
  Interval out;
  if (k > 0) out.lo = boost::math::ibeta_inv(dk, dn - dk + 1, tail);
  if (k < n) out.hi = boost::math::ibeta_inv(dk + 1, dn - dk, 1 - tail);
  return out;
}

double upper_limit(uint64_t k, uint64_t n, double coverage) {
  if (k >= n) return 1;
  const auto dk = static_cast<double>(k), dn = static_cast<double>(n);
  return boost::math::ibeta_inv(dk + 1, dn - dk, coverage);
}

}  // namespace bdt::summary
