// The selection counts against counting by definition: for every threshold
// j x factor, how many scores s have double(s) >= double(j) x double(factor).
#include "output/selection_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace bdt::test {
namespace {

// Compares count_on_ladder, in its two forms, and count_at_least on sorted scores with
// by_definition, a plain loop over the scores. scores_around builds the input for each case,
// crowding values around the thresholds, where rounding decides the count. The ladder tests take
// evenly spaced thresholds in one call, while the sorted test asks for one arbitrary threshold at
// a time.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The thresholds are j x factor for j from 0 to thresholds - 1; a negative factor makes them fall.
struct LadderCase {
  std::string name;
  float factor;
  int32_t thresholds;
};

// Scores on, one ulp beside and between the thresholds, beyond both ends,
// and the special values.
std::vector<float> scores_around(const LadderCase& c) {
  std::mt19937_64 rng(std::hash<std::string>{}(c.name));
  // Goes three units past either end, so some scores pass every threshold and some pass none.
  std::uniform_int_distribution<int32_t> j(-3, c.thresholds + 3);
  std::uniform_real_distribution<double> between(0.0, 1.0);
  std::vector<float> scores = {kNaN, kInf, -kInf, 0.0f, -0.0f};
  for (int i = 0; i < 3000; ++i) {
    // The product is taken in double, as the definition does. For a factor of 0.1f and j = 3 it is
    // about 0.3000000045; the nearest float, 0.300000012, passes that threshold and the float
    // below it, 0.299999982, fails.
    const double exact = static_cast<double>(j(rng)) * c.factor;
    const auto on = static_cast<float>(exact);
    scores.push_back(on);
    scores.push_back(std::nextafter(on, kInf));
    scores.push_back(std::nextafter(on, -kInf));
    // Adds up to one unit, downwards when the factor is negative. Even the largest case stays in
    // float range: 105 x 3.0e35 is 3.15e37.
    scores.push_back(static_cast<float>(exact + between(rng) * c.factor));
  }
  return scores;
}

int32_t by_definition(const std::vector<float>& scores, double threshold) {
  int32_t n = 0;
  // A comparison with NaN is false, so a NaN score never counts and a NaN threshold gives 0; -0.0
  // counts as equal to 0.0.
  for (float s : scores) n += static_cast<double>(s) >= threshold;
  return n;
}

void PrintTo(const LadderCase& c, std::ostream* os) { *os << c.name; }

class Ladder : public ::testing::TestWithParam<LadderCase> {};

TEST_P(Ladder, BothFormsCountAsTheDefinition) {
  const LadderCase& c = GetParam();
  // Both forms are tried only on ladders fits_ladder accepts, so a case it rejects stops here.
  ASSERT_TRUE(fits_ladder(c.thresholds, c.factor));
  const std::vector<float> scores = scores_around(c);
  std::vector<int32_t> best(static_cast<size_t>(c.thresholds)), portable(best.size());
  const auto n = static_cast<int32_t>(scores.size());
  count_on_ladder(scores.data(), n, c.thresholds, c.factor, best.data(), CountForm::best);
  count_on_ladder(scores.data(), n, c.thresholds, c.factor, portable.data(), CountForm::portable);
  for (int32_t j = 0; j < c.thresholds; ++j) {
    const int32_t want = by_definition(scores, static_cast<double>(j) * c.factor);
    ASSERT_EQ(best[static_cast<size_t>(j)], want) << "threshold " << j;
    ASSERT_EQ(portable[static_cast<size_t>(j)], want) << "threshold " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ladder,
    ::testing::Values(LadderCase{"unit_half", 0.5f, 11}, LadderCase{"tenth", 0.1f, 11},
                      LadderCase{"odd_unit", 0.6029160f, 1001},
                      // Few mantissa bits (3987 / 4096) and a reciprocal that rounds the
                      // quotient of most ties below the whole number.
                      LadderCase{"ties", 0.973388671875f, 1001},
                      LadderCase{"falling_ties", -0.973388671875f, 1001},
                      LadderCase{"falling", -0.37501f, 1001},
                      LadderCase{"falling_exact", -0.25f, 41}, LadderCase{"one_threshold", 3.0f, 1},
                      LadderCase{"longest", 1.3e-3f, kMaxLadder},
                      LadderCase{"subnormal", 1.0e-40f, 21}, LadderCase{"huge", 3.0e35f, 101},
                      LadderCase{"huge_falling", -2.0e34f, 101}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(SortedScores, CountsAsTheDefinitionForAnyThreshold) {
  const LadderCase c{"sorted", 0.7f, 50};
  const std::vector<float> scores = scores_around(c);
  // Static storage keeps the sorted scores off the stack.
  static SortedScores sorted;
  sort_scores(scores.data(), static_cast<int32_t>(scores.size()), sorted);
  // Multiplying by 3.0 is done in double, which gives the ladder's own threshold. Of the 12005
  // scores, plus infinity as threshold counts 1, minus infinity 12004 (all but the NaN) and -1e300
  // 12003.
  const double thresholds[] = {0.0,
                               -0.0,
                               0.7f * 3.0,
                               -0.7f * 3.0,
                               1e300,
                               -1e300,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               static_cast<double>(0.7f) * 49};
  for (double threshold : thresholds)
    EXPECT_EQ(count_at_least(sorted, threshold), by_definition(scores, threshold))
        << "threshold " << threshold;
}

}  // namespace
}  // namespace bdt::test
