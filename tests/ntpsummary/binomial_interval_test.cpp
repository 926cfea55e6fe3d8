// Clopper-Pearson limits against their definition, summed term by term: at
// the lower limit the chance of k or more successes is the tail, at the
// upper limit the chance of k or fewer.
#include "tools/ntpsummary/binomial_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

namespace bdt::summary {
namespace {

// P(X <= k) for X ~ Binomial(n, p), summed directly in long double from
// log-space terms.
long double binomial_cdf(uint64_t k, uint64_t n, long double p) {
  if (p <= 0) return 1;
  if (p >= 1) return k >= n ? 1 : 0;
  long double sum = 0;
  for (uint64_t i = 0; i <= k; ++i) {
    const long double log_term = std::lgamma(static_cast<long double>(n) + 1) -
                                 std::lgamma(static_cast<long double>(i) + 1) -
                                 std::lgamma(static_cast<long double>(n - i) + 1) +
                                 static_cast<long double>(i) * std::log(p) +
                                 static_cast<long double>(n - i) * std::log1p(-p);
    sum += std::exp(log_term);
  }
  return sum;
}

struct IntervalCase {
  uint64_t k, n;
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.k << " of " << c.n; }

class ClopperPearson : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(ClopperPearson, LimitsMeetTheirDefinition) {
  const auto [k, n] = GetParam();
  const double tail = (1 - kOneSigmaCoverage) / 2;
  const Interval i = clopper_pearson(k, n);
  ASSERT_LE(i.lo, i.hi);
  if (k == 0) {
    EXPECT_EQ(i.lo, 0);
  } else {
    // P(X >= k | lo) = 1 - P(X <= k - 1 | lo).
    EXPECT_NEAR(static_cast<double>(1 - binomial_cdf(k - 1, n, i.lo)), tail, 1e-9);
  }
  if (k == n) {
    EXPECT_EQ(i.hi, 1);
  } else {
    EXPECT_NEAR(static_cast<double>(binomial_cdf(k, n, i.hi)), tail, 1e-9);
  }
  const double e = static_cast<double>(k) / static_cast<double>(n);
  EXPECT_LE(i.lo, e);
  EXPECT_GE(i.hi, e);
  // The 95 % upper limit: P(X <= k | limit) = 5 %.
  if (k < n) {
    EXPECT_NEAR(static_cast<double>(binomial_cdf(k, n, upper_limit(k, n))), 1 - kUpperLimitCoverage,
                1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ClopperPearson,
                         ::testing::Values(IntervalCase{0, 1}, IntervalCase{1, 1},
                                           IntervalCase{0, 10}, IntervalCase{3, 10},
                                           IntervalCase{10, 10}, IntervalCase{1, 500},
                                           IntervalCase{903, 2000}, IntervalCase{1999, 2000},
                                           IntervalCase{0, 7000}, IntervalCase{35, 7000}),
                         [](const auto& p) {
                           return std::to_string(p.param.k) + "of" + std::to_string(p.param.n);
                         });

TEST(UpperLimit, NothingSelected) {
  // 0 of 7000: below 0.043 %, as 1 - 0.05^(1/7000).
  EXPECT_NEAR(upper_limit(0, 7000), 1 - std::pow(0.05, 1.0 / 7000), 1e-12);
  EXPECT_NEAR(upper_limit(0, 7000) * 100, 0.0428, 0.0001);
  EXPECT_EQ(upper_limit(5, 5), 1);
}

}  // namespace
}  // namespace bdt::summary
