// The reductions behind the figure, on small hand-made scans and rows.
#include "tools/ntpplot/performance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace bdt::plot {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Counts from first to last, both included: counts(10, 60, 10) gives six values. The step must be
// positive or the loop does not end, and whole steps keep the sum exact so that last is reached.
std::vector<double> counts(double first, double last, double step) {
  std::vector<double> out;
  for (double n = first; n <= last; n += step) out.push_back(n);
  return out;
}

// The expected values are tree counts, while pick_scans returns positions; the test translates
// between them.
struct PickCase {
  const char* name;
  std::vector<double> ntrees;
  std::size_t at_most;
  std::vector<double> expected;
};

// Between 10 and 1000, five equal steps in log scale would fall near 25, 63, 158 and 398, and the
// row expects 20, 50, 200 and 500. With three allowed the middle is the square root of 10 * 1000,
// which is 100. The range from 0 has a row of its own because zero has no logarithm.
const PickCase pick_cases[] = {
    {"FewScansAreAllShown", {10, 20, 30}, 6, {10, 20, 30}},
    {"ExactlyAsManyAsAllowed", counts(10, 60, 10), 6, counts(10, 60, 10)},
    {"ThousandTreesGetRoundCounts", counts(10, 1000, 10), 6, {10, 20, 50, 200, 500, 1000}},
    {"HundredTrees", counts(10, 100, 10), 6, {10, 20, 30, 50, 60, 100}},
    {"ScansFromZeroTrees", counts(0, 10, 1), 6, {0, 2, 3, 5, 6, 10}},
    {"TwoAllowedAreFirstAndLast", counts(10, 200, 10), 2, {10, 200}},
    {"ThreeAllowedTakeTheMiddleInLogScale", counts(10, 1000, 10), 3, {10, 100, 1000}},
    {"NoScans", {}, 6, {}},
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickScans : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickScans, SpreadsOverTheRangeKeepingFirstAndLast) {
  const PickCase& c = GetParam();
  const std::vector<std::size_t> picked = pick_scans(c.ntrees, c.at_most);
  std::vector<double> got;
  for (std::size_t i : picked) got.push_back(c.ntrees[i]);
  EXPECT_EQ(got, c.expected);
  // Sorted and without equal neighbours means strictly rising positions, so no scan is drawn
  // twice. An empty result passes both checks.
  EXPECT_TRUE(std::is_sorted(picked.begin(), picked.end()));
  EXPECT_EQ(std::adjacent_find(picked.begin(), picked.end()), picked.end());
}

INSTANTIATE_TEST_SUITE_P(Table, PickScans, ::testing::ValuesIn(pick_cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// With equal counts the range has no width and the values cannot tell scans apart, so the
// positions are checked: six different ones, from 0 to 19.
TEST(PickScans, RepeatedCountsStillGiveDistinctScans) {
  const std::vector<double> ntrees(20, 10.0);
  const auto picked = pick_scans(ntrees, 6);
  ASSERT_EQ(picked.size(), 6u);
  EXPECT_EQ(picked.front(), 0u);
  EXPECT_EQ(picked.back(), 19u);
  EXPECT_EQ(std::adjacent_find(picked.begin(), picked.end()), picked.end());
}

// The limits lo and hi are ratios on a log axis too, not their logarithms.
struct AxisCase {
  const char* name;
  std::vector<double> ratios;
  bool log;
  double lo, hi;
  bool zeros_clipped;
};

// A linear axis ends 5 % beyond the largest value, 0.2 giving 0.21, and starts at 0 unless a value
// is negative. A log axis ends on whole powers of ten: 0.05 to 5 gives 0.01 to 10. With a zero
// present the bottom drops one decade more: 0.3 alone would start at 0.1, and the zero moves that
// to 0.01.
const AxisCase axis_cases[] = {
    {"WithinOneDecadeIsLinear", {0.2, 0.1, 0.15}, false, 0, 0.21, false},
    {"ZerosWithinOneDecadeStayLinear", {0.2, 0.1, 0}, false, 0, 0.21, false},
    {"SeveralDecadesAreLog", {5, 0.5, 0.05}, true, 0.01, 10, false},
    {"ZerosGoADecadeBelowTheSmallestPositive", {10, 0.3, 0}, true, 0.01, 10, true},
    {"ZeroBelowAPowerOfTen", {20, 1, 0}, true, 0.1, 100, true},
    {"NonFiniteValuesAreIgnored", {5, kNaN, kInf, 0.5, 0.25}, true, 0.1, 10, false},
    {"NegativeValueKeepsItLinear", {-1, 100}, false, -1.05, 105, false},
    {"AllZero", {0, 0}, false, 0, 1, false},
    {"NothingToShow", {}, false, 0, 1, false},
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class RatioAxisChoice : public ::testing::TestWithParam<AxisCase> {};

TEST_P(RatioAxisChoice, LogOnlyWhereItHelps) {
  const AxisCase& c = GetParam();
  const RatioAxis axis = choose_ratio_axis(c.ratios);
  EXPECT_EQ(axis.log, c.log);
  EXPECT_NEAR(axis.lo, c.lo, 1e-12);
  EXPECT_NEAR(axis.hi, c.hi, 1e-9);
  EXPECT_EQ(axis.zeros_clipped, c.zeros_clipped);
  // Every finite value lands inside the axis, zeros on its bottom edge.
  for (double r : c.ratios) {
    // NaN fails any ordered comparison and infinity has no place on the axis, so neither can be
    // checked below.
    if (!std::isfinite(r)) continue;
    const double y = axis.place(r);
    EXPECT_GE(y, axis.place(axis.lo)) << r;
    EXPECT_LE(y, axis.place(axis.hi)) << r;
    // A zero belongs on the bottom edge because no row mixes it with a negative ratio, whose axis
    // would start below zero.
    if (r == 0) {
      EXPECT_EQ(y, axis.place(axis.lo));
    } else if (axis.log) {
      EXPECT_GT(y, axis.place(axis.lo)) << "a positive ratio must not sit with the zeros";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RatioAxisChoice, ::testing::ValuesIn(axis_cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(ScanSplitter, ARunOfOneNtreeIsOneScan) {
  std::vector<std::pair<double, std::size_t>> scans;
  ScanSplitter splitter([&](double ntree, std::span<const Threshold> rows) {
    scans.emplace_back(ntree, rows.size());
  });
  // The first three rows make a scan of 3. The NaN row is dropped without splitting the 20s around
  // it, which gives 2. The final 10 starts a new scan and does not join the first.
  for (double ntree : {10.0, 10.0, 10.0, 20.0, kNaN, 20.0, 10.0}) splitter.add(ntree, {});
  // No row with another count follows the last scan, so it takes finish() to hand it over.
  splitter.finish();
  splitter.finish();  // nothing more to hand over
  const std::vector<std::pair<double, std::size_t>> expected = {{10, 3}, {20, 2}, {10, 1}};
  EXPECT_EQ(scans, expected);
}

TEST(Histogram, EdgesGoUpHiGoesInTheLastBin) {
  Histogram h(0, 4, 4);
  // The bins are 1 wide: 0 goes to bin 0, 1 and 1.5 to bin 1, 3.999 and 4 to bin 3. The last three
  // values, NaN among them, count as outside and not as entries, so fraction(1) is 2 / 5.
  for (double x : {0.0, 1.0, 1.5, 3.999, 4.0, -0.1, 4.0001, kNaN}) h.fill(x);
  const std::vector<uint64_t> expected = {1, 2, 0, 2};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(h.count(i), expected[i]) << "bin " << i;
  EXPECT_EQ(h.entries(), 5u);
  EXPECT_EQ(h.outside(), 3u);
  EXPECT_DOUBLE_EQ(h.edge(1), 1.0);
  EXPECT_DOUBLE_EQ(h.edge(4), 4.0);
  EXPECT_DOUBLE_EQ(h.fraction(1), 0.4);
}

// The width is twice the largest float, which overflows in float but fits in double. Zero lies on
// the lower edge of bin 20, the middle of 40.
TEST(Histogram, RangeAsWideAsFloatAllows) {
  const double big = std::numeric_limits<float>::max();
  Histogram h(-big, big, 40);
  h.fill(-big);
  h.fill(big);
  h.fill(0);
  EXPECT_EQ(h.count(0), 1u);
  EXPECT_EQ(h.count(39), 1u);
  EXPECT_EQ(h.count(20), 1u);
  EXPECT_EQ(h.outside(), 0u);
}

TEST(Histogram, EmptyHasZeroFractions) {
  Histogram h(0, 1, 3);
  // Dividing by the zero entries would give NaN, which equals nothing and would fail here.
  EXPECT_EQ(h.fraction(0) + h.fraction(1) + h.fraction(2), 0.0);
}

struct EventRow {
  double ntree, score, signal;
};

// Two passes over the same rows: the first finds the last scan and its score range, and the
// histograms of the second need both before they can be filled.
ScoreDistributions distributions(const std::vector<EventRow>& rows, std::size_t bins) {
  LastScanRange range;
  for (const EventRow& r : rows) range.add(r.ntree, r.score);
  ScoreHistogrammer histograms(range, bins);
  for (const EventRow& r : rows) histograms.add(r.ntree, r.score, r.signal);
  return histograms.result();
}

TEST(ScoreDistributions, LastScanOnlyNormalisedPerClass) {
  // The last scan is the one with the highest tree count, not the final rows, since a 10 follows
  // the 20s. Scores such as 100 or 50 from other rows would stretch the bins if they were taken
  // in.
  const std::vector<EventRow> rows = {
      {10, -5, 1},  {10, 7, -1},                                  // an earlier scan: ignored
      {20, -1, 1},  {20, 3, 1},     {20, 1, -1},  {20, kNaN, 1},  // the last scan
      {20, 2, 0},   {20, kInf, -1}, {10, 100, 1}, {kNaN, 50, 1},  // never the last scan
      {20, 2, 0.5}, {20, 2, -2},  // labels other than +-1: no class, as ntpsummary counts them
  };
  const ScoreDistributions d = distributions(rows, 4);
  EXPECT_EQ(d.ntree, 20);
  // Bins span the last scan's finite scores, -1 .. 3.
  EXPECT_EQ(d.signal.lo(), -1);
  EXPECT_EQ(d.signal.hi(), 3);
  EXPECT_EQ(d.background.lo(), -1);
  EXPECT_EQ(d.background.hi(), 3);
  // The bins are 1 wide from -1. Signal scores -1 and 3 fill the first and last bins, half each,
  // and background score 1 fills bin 2 alone. Dividing by all three entries would give thirds.
  const std::vector<double> signal = {0.5, 0, 0, 0.5}, background = {0, 0, 1, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(d.signal.fraction(i), signal[i]) << "signal bin " << i;
    EXPECT_DOUBLE_EQ(d.background.fraction(i), background[i]) << "background bin " << i;
  }
  EXPECT_EQ(d.signal.entries(), 2u);
  EXPECT_EQ(d.background.entries(), 1u);
  EXPECT_EQ(d.non_finite, 2u);
  EXPECT_EQ(d.unlabelled, 3u);
}

TEST(ScoreDistributions, OneScoreValueGetsARangeAroundIt) {
  // A margin proportional to the score would vanish at 0, and a fixed margin of 1 would be lost to
  // rounding at -1e30, so these values test both ends.
  for (double score : {0.0, 2.5, -1e30}) {
    const ScoreDistributions d = distributions({{10, score, 1}, {10, score, -1}}, 5);
    EXPECT_LT(d.signal.lo(), score);
    EXPECT_GT(d.signal.hi(), score);
    EXPECT_EQ(d.signal.entries(), 1u) << score;
    EXPECT_EQ(d.background.entries(), 1u) << score;
  }
}

TEST(ScoreDistributions, NoFiniteScoreAtTheLastScan) {
  // The scan at 20 trees remains the last one although it has no usable score; the finite score at
  // 10 trees must not take its place.
  const ScoreDistributions d = distributions({{10, 1, 1}, {20, kNaN, 1}}, 5);
  EXPECT_EQ(d.ntree, 20);
  EXPECT_EQ(d.signal.entries() + d.background.entries(), 0u);
  EXPECT_EQ(d.non_finite, 1u);
}

}  // namespace
}  // namespace bdt::plot
