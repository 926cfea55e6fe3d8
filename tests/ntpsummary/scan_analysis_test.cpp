// ROC integral, working points and separation of hand-made scans, against
// values worked out by hand and against the direct computation.
#include "tools/ntpsummary/scan_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/ntpsummary/direct_roc.h"
#include "tests/ntpsummary/scan_scores_of.h"
#include "tools/ntpsummary/score_order.h"
#include "tools/ntpsummary/sort_keys.h"

namespace bdt::summary {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using test::scores_of;

TEST(ScoreOrder, KeysFollowTheRanking) {
  // Ascending rank; entries in one group tie.
  const std::vector<std::vector<float>> groups = {
      {kNaN, -kNaN, std::bit_cast<float>(0x7fc00001u), std::bit_cast<float>(0xff800001u)},
      {-kInf},
      {-std::numeric_limits<float>::max()},
      {-1.0f},
      {-std::numeric_limits<float>::denorm_min()},
      {0.0f, -0.0f},
      {std::numeric_limits<float>::denorm_min()},
      {1.0f},
      {std::nextafter(1.0f, 2.0f)},
      {std::numeric_limits<float>::max()},
      {kInf}};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (float x : groups[g]) {
      EXPECT_EQ(rank_key(x), rank_key(groups[g][0])) << "group " << g;
      if (g > 0) { EXPECT_GT(rank_key(x), rank_key(groups[g - 1][0])) << "group " << g; }
      if (!std::isnan(x)) { EXPECT_EQ(score_of_key(rank_key(x)), x) << "group " << g; }
    }
  }
  EXPECT_TRUE(std::isnan(score_of_key(rank_key(kNaN))));
}

TEST(SortKeys, AgreesWithStdSort) {
  std::mt19937 rng(7);
  std::vector<uint32_t> scratch;
  // Random keys, keys differing in the low byte only (passes skipped), and
  // a few sizes at the edges.
  for (const auto& [n, mask] : std::vector<std::pair<std::size_t, uint32_t>>{{0, ~0u},
                                                                             {1, ~0u},
                                                                             {2, ~0u},
                                                                             {1000, ~0u},
                                                                             {100000, ~0u},
                                                                             {5000, 0xFFu},
                                                                             {5000, 0xFF00FF00u},
                                                                             {300, 0u}}) {
    std::vector<uint32_t> keys(n);
    for (uint32_t& k : keys) k = (static_cast<uint32_t>(rng()) & mask) | 0x80000000u;
    std::vector<uint32_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    sort_keys(keys, scratch);
    EXPECT_EQ(keys, expected) << n << " keys, mask " << mask;
  }
}

TEST(SortedOrder, IsAStableArgsort) {
  std::mt19937 rng(9);
  for (const auto& [n, mask] : std::vector<std::pair<std::size_t, uint32_t>>{
           {0, ~0u}, {1, ~0u}, {7, 0x3u}, {5000, ~0u}, {5000, 0xF000000Fu}, {300, 0u}}) {
    std::vector<uint32_t> keys(n);
    for (uint32_t& k : keys) k = static_cast<uint32_t>(rng()) & mask;
    std::vector<uint32_t> expected(n);
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    EXPECT_EQ(sorted_order(keys), expected) << n << " keys, mask " << mask;
  }
}

struct HandCase {
  const char* name;
  std::vector<float> sig, bkg;
  double roc_integral;
  double sig_at_bkg30, bkg_at_sig50;
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

// Worked out on paper from the polyline of each scan.
const HandCase hand_cases[] = {
    // Vertices (0,0) (0,1/3) (1/2,1) (1,1): pairs 1+1+.5+.5+1+1 of 6.
    {"TieBetweenClasses", {0.9f, 0.5f, 0.5f}, {0.5f, 0.1f}, 5.0 / 6, 1.0 / 3 + 0.6 * 2 / 3, 0.125},
    {"Perfect", {3, 1}, {0.5f, -1}, 1.0, 1.0, 0.0},
    {"Reversed", {-1, 0.5f}, {1, 3}, 0.0, 0.0, 1.0},
    // Every score equal: one vertex (1,1), the diagonal.
    {"AllTied", {2, 2}, {2, 2, 2}, 0.5, 0.3, 0.5},
    // NaN ranks below -kInf, so the NaN background event is the lowest.
    {"NanBelowMinusInfinity", {-kInf}, {kNaN}, 1.0, 1.0, 0.0},
    {"NanTiesNan", {kNaN, 1}, {kNaN, 0}, 0.625, 0.5, 0.0},
    {"InfinitiesRankOutside", {kInf, -1}, {1e30f, -kInf}, 0.75, 0.5, 0.0},
    {"SignedZerosTie", {0.0f}, {-0.0f}, 0.5, 0.3, 0.5},
};

class HandMade : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandMade, MatchesThePaperValues) {
  const HandCase& c = GetParam();
  const ScanStats s = analyse_scan(10, scores_of(c.sig, c.bkg));
  ASSERT_TRUE(s.roc_integral);
  EXPECT_DOUBLE_EQ(*s.roc_integral, c.roc_integral);
  EXPECT_DOUBLE_EQ(*s.roc_integral, *test::direct_roc_integral(c.sig, c.bkg));
  ASSERT_TRUE(s.sig_eff_at_bkg[2] && s.bkg_eff_at_sig[1]);
  EXPECT_NEAR(*s.sig_eff_at_bkg[2], c.sig_at_bkg30, 1e-12);
  EXPECT_NEAR(*s.bkg_eff_at_sig[1], c.bkg_at_sig50, 1e-12);
  EXPECT_EQ(s.signal, c.sig.size());
  EXPECT_EQ(s.background, c.bkg.size());
}

INSTANTIATE_TEST_SUITE_P(Table, HandMade, ::testing::ValuesIn(hand_cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ScanAnalysis, OneClassOnlyHasCountsButNoRoc) {
  for (const auto& [sig, bkg] : std::vector<std::pair<std::vector<float>, std::vector<float>>>{
           {{1, 2, 3}, {}}, {{}, {1, 2}}, {{}, {}}}) {
    const ScanStats s = analyse_scan(20, scores_of(sig, bkg));
    EXPECT_EQ(s.signal, sig.size());
    EXPECT_EQ(s.background, bkg.size());
    EXPECT_FALSE(s.roc_integral || s.roc_integral_error || s.separation);
    for (const auto& e : s.sig_eff_at_bkg) EXPECT_FALSE(e);
    for (const auto& e : s.bkg_eff_at_sig) EXPECT_FALSE(e);
  }
}

TEST(ScanAnalysis, LabelsOtherThanPlusOrMinusAreCountedApart) {
  ScanScores s;
  s.add(1, 1);
  s.add(2, 0);
  s.add(3, kNaN);
  s.add(4, -1);
  s.add(5, 0.5f);  // neither +1 nor -1: no class
  s.add(6, -2);
  s.add(7, 1);
  s.sort();
  const ScanStats stats = analyse_scan(1, s);
  EXPECT_EQ(stats.signal, 2u);
  EXPECT_EQ(stats.background, 1u);
  EXPECT_EQ(stats.unlabelled, 4u);
}

// Scores drawn from a small set, so that ties (within and across classes),
// NaN and infinities are common; every quantity against the direct
// computation.
TEST(ScanAnalysis, RandomScansAgreeWithTheDirectComputation) {
  const float values[] = {kNaN, -kInf, -2, -0.0f, 0.0f, 0.25f, 0.5f, 1, 1.5f, kInf};
  std::mt19937 rng(11);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<float> sig(1 + rng() % 40), bkg(1 + rng() % 40);
    // Signal leans to the high values so that curves are not all diagonal.
    for (float& x : sig) x = values[std::max(rng() % 10, rng() % 10)];
    for (float& x : bkg) x = values[rng() % 10];
    const ScanStats s = analyse_scan(trial, scores_of(sig, bkg));
    ASSERT_TRUE(s.roc_integral);
    EXPECT_NEAR(*s.roc_integral, *test::direct_roc_integral(sig, bkg), 1e-12) << trial;
    for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
      EXPECT_NEAR(*s.sig_eff_at_bkg[k],
                  *test::direct_sig_eff_at_bkg(sig, bkg, kBkgEffPoints[k] / 100.0), 1e-12)
          << trial << " at bkg eff " << kBkgEffPoints[k];
    }
    for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
      EXPECT_NEAR(*s.bkg_eff_at_sig[k],
                  *test::direct_bkg_eff_at_sig(sig, bkg, kSigEffPoints[k] / 100.0), 1e-12)
          << trial << " at sig eff " << kSigEffPoints[k];
    }
    if (s.separation) {
      EXPECT_GE(*s.separation, 0);
      EXPECT_LE(*s.separation, 1 + 1e-12);
    }
  }
}

// Working points that fall exactly on a vertex: 100 background events, one
// per score, so 1 %, 10 % and 30 % are the 1st, 10th and 30th from the top.
TEST(ScanAnalysis, WorkingPointOnAVertexIsNotInterpolated) {
  std::vector<float> sig, bkg;
  for (int i = 0; i < 100; ++i) bkg.push_back(static_cast<float>(i));
  // Signal events tied with background scores 99, 90 and 70 and above all.
  sig = {1000, 1000, 99, 90, 70};
  const ScanStats s = analyse_scan(1, scores_of(sig, bkg));
  EXPECT_DOUBLE_EQ(*s.sig_eff_at_bkg[0], 0.6);  // cut at 99: 3 of 5 signal
  EXPECT_DOUBLE_EQ(*s.sig_eff_at_bkg[1], 0.8);
  EXPECT_DOUBLE_EQ(*s.sig_eff_at_bkg[2], 1.0);
  // 30 % signal: between (0, 0) and the vertex (0, 0.4) at zero background.
  EXPECT_DOUBLE_EQ(*s.bkg_eff_at_sig[0], 0.0);
}

TEST(ScanAnalysis, SeparationOfIdenticalAndDisjointClasses) {
  const ScanStats same = analyse_scan(1, scores_of({1, 2, 3, 4}, {4, 3, 2, 1}));
  EXPECT_NEAR(*same.separation, 0.0, 1e-15);
  const ScanStats apart = analyse_scan(1, scores_of({5, 6}, {1, 2}));
  EXPECT_DOUBLE_EQ(*apart.separation, 1.0);
  // Scores that are not finite are left out, wherever they would rank, and
  // counted: the finite ones alone decide.
  for (const auto& [sig, bkg] : std::vector<std::pair<std::vector<float>, std::vector<float>>>{
           {{kInf, 3}, {kNaN, -kInf, 1}}, {{-kInf, 3}, {kInf, 1}}, {{kNaN, 3}, {kNaN, 1}}}) {
    const ScanStats edges = analyse_scan(1, scores_of(sig, bkg));
    EXPECT_DOUBLE_EQ(*edges.separation, 1.0);
    EXPECT_EQ(edges.non_finite, sig.size() + bkg.size() - 2);
  }
  // Shares are of the finite scores: a class with infinities beside the
  // same finite shape as the other is not separated.
  EXPECT_NEAR(*analyse_scan(1, scores_of({1, 2, kInf, kInf}, {1, 2})).separation, 0.0, 1e-15);
  // No finite score in a class: no separation.
  EXPECT_FALSE(analyse_scan(1, scores_of({kInf}, {1, 2})).separation);
  EXPECT_FALSE(analyse_scan(1, scores_of({kNaN, -kInf}, {kInf})).separation);
}

// The worked example of Hanley and McNeil (1982): A = 0.893 from 51
// abnormal and 58 normal cases has a standard error of 0.032.
TEST(HanleyMcNeil, PublishedExample) {
  EXPECT_NEAR(hanley_mcneil_error(0.893, 51, 58), 0.0325, 0.0001);
  EXPECT_EQ(hanley_mcneil_error(1.0, 10, 10), 0.0);
  // Symmetric in the two classes at A = 0.5.
  EXPECT_DOUBLE_EQ(hanley_mcneil_error(0.5, 10, 40), hanley_mcneil_error(0.5, 40, 10));
}

TEST(RocCurve, ThinnedCurveKeepsEndsShapeAndFewEventMark) {
  std::mt19937 rng(3);
  std::normal_distribution<float> normal;
  std::vector<float> sig(20000), bkg(20000);
  for (float& x : sig) x = normal(rng) + 1.5f;
  for (float& x : bkg) x = normal(rng);
  const ScanScores scores = scores_of(sig, bkg);
  const std::vector<RocPoint> curve = roc_curve(scores, 0.01, 10);
  ASSERT_GE(curve.size(), 2u);
  EXPECT_LT(curve.size(), 1000u);
  EXPECT_EQ(curve.front().sig_eff, 0);
  EXPECT_EQ(curve.back().sig_eff, 1);
  EXPECT_EQ(curve.back().bkg_eff, 1);
  double area = 0;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    EXPECT_GE(curve[i].sig_eff, curve[i - 1].sig_eff);
    EXPECT_GE(curve[i].bkg_eff, curve[i - 1].bkg_eff);
    area +=
        (curve[i].bkg_eff - curve[i - 1].bkg_eff) * (curve[i].sig_eff + curve[i - 1].sig_eff) / 2;
  }
  EXPECT_NEAR(area, *analyse_scan(1, scores).roc_integral, 1e-3);
  // The first vertex with 10 background events selected is kept exactly.
  EXPECT_TRUE(std::any_of(curve.begin(), curve.end(),
                          [](const RocPoint& p) { return p.bkg_selected == 10; }));
  EXPECT_TRUE(roc_curve(scores_of({1, 2}, {})).empty());
}

}  // namespace
}  // namespace bdt::summary
