// The DeLong variances against the direct computation: every signal and
// background pair compared (psi = 1, 1/2 or 0) for each event's placement,
// and the difference of two scans taken pair by pair.
#include "tools/ntpsummary/delong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/ntpsummary/direct_roc.h"
#include "tests/ntpsummary/scan_scores_of.h"

namespace bdt::summary {
namespace {

using test::scores_of;

double psi(float s, float b) {
  if (test::ranks_above(s, b)) return 1;
  return test::ranks_above(b, s) ? 0 : 0.5;
}

// The placements of one scan, pair by pair.
struct DirectPlacements {
  std::vector<double> v10, v01;
};
DirectPlacements direct(const std::vector<float>& sig, const std::vector<float>& bkg) {
  DirectPlacements p{std::vector<double>(sig.size()), std::vector<double>(bkg.size())};
  for (std::size_t i = 0; i < sig.size(); ++i) {
    for (std::size_t j = 0; j < bkg.size(); ++j) {
      p.v10[i] += psi(sig[i], bkg[j]) / static_cast<double>(bkg.size());
      p.v01[j] += psi(sig[i], bkg[j]) / static_cast<double>(sig.size());
    }
  }
  return p;
}

double sample_variance(const std::vector<double>& x) {
  double mean = 0, sum = 0;
  for (double v : x) mean += v / static_cast<double>(x.size());
  for (double v : x) sum += (v - mean) * (v - mean);
  return sum / static_cast<double>(x.size() - 1);
}

// Var(A - B) as the variance of the placements of psi_A - psi_B.
double direct_difference_variance(const std::vector<float>& sa, const std::vector<float>& ba,
                                  const std::vector<float>& sb, const std::vector<float>& bb) {
  const std::size_t n = sa.size(), m = ba.size();
  std::vector<double> v10(n), v01(m);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      const double d = psi(sa[i], ba[j]) - psi(sb[i], bb[j]);
      v10[i] += d / static_cast<double>(m);
      v01[j] += d / static_cast<double>(n);
    }
  }
  return sample_variance(v10) / static_cast<double>(n) +
         sample_variance(v01) / static_cast<double>(m);
}

// Small samples with many ties, NaN and infinities; the second scan is the
// first with noise, as a later scan of the same events is.
TEST(DeLong, AgreesWithThePairByPairComputation) {
  const float values[] = {std::nanf(""), -INFINITY, -1, 0, 0.5f, 1, 2, INFINITY};
  std::mt19937 rng(5);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 2 + rng() % 30, m = 2 + rng() % 30;
    std::vector<float> sa(n), ba(m), sb(n), bb(m);
    for (std::size_t i = 0; i < n; ++i) {
      sa[i] = values[std::max(rng() % 8, rng() % 8)];
      sb[i] = rng() % 3 == 0 ? values[rng() % 8] : sa[i];
    }
    for (std::size_t j = 0; j < m; ++j) {
      ba[j] = values[rng() % 8];
      bb[j] = rng() % 3 == 0 ? values[rng() % 8] : ba[j];
    }
    const Placements pa = placements(scores_of(sa, ba)), pb = placements(scores_of(sb, bb));
    const DirectPlacements da = direct(sa, ba);
    ASSERT_EQ(pa.signal.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(pa.signal[i], da.v10[i], 1e-12) << trial;
    for (std::size_t j = 0; j < m; ++j) EXPECT_NEAR(pa.background[j], da.v01[j], 1e-12) << trial;
    const double var_a = sample_variance(da.v10) / static_cast<double>(n) +
                         sample_variance(da.v01) / static_cast<double>(m);
    EXPECT_NEAR(delong_variance(pa), var_a, 1e-12) << trial;

    const double area_a = *test::direct_roc_integral(sa, ba);
    const double area_b = *test::direct_roc_integral(sb, bb);
    const Difference d = paired_difference(area_a, pa, area_b, pb);
    EXPECT_TRUE(d.paired);
    EXPECT_DOUBLE_EQ(d.delta, area_a - area_b);
    EXPECT_NEAR(d.error * d.error, direct_difference_variance(sa, ba, sb, bb), 1e-12) << trial;
    const Difference u = unpaired_difference(area_a, pa, area_b, pb);
    EXPECT_FALSE(u.paired);
    EXPECT_NEAR(u.error * u.error, delong_variance(pa) + delong_variance(pb), 1e-15);
  }
}

TEST(DeLong, IdenticalScansDifferByNothing) {
  const ScanScores s = scores_of({1, 2, 3, 0.5f}, {0, 1, 0.25f});
  const Placements p = placements(s);
  const Difference d = paired_difference(0.9, p, 0.9, p);
  EXPECT_EQ(d.delta, 0);
  EXPECT_NEAR(d.error, 0, 1e-12);
  EXPECT_FALSE(d.z());
}

}  // namespace
}  // namespace bdt::summary
