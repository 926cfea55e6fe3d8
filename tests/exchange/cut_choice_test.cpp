#include "exchange/cut_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "exchange/field_text.h"
#include "exchange/model_fields.h"

namespace bdt::exchange {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Both rules send a lower part of the ordered floats one way: they agree on
// every float when they agree on the last float of the trained rule's lower
// part and the first above it.
void expect_same_decisions(double threshold, float cut) {
  float last = static_cast<float>(threshold);
  if (double{last} > threshold) last = std::nextafter(last, -kInf);
  for (const float x :
       {last, std::nextafter(last, kInf), std::nextafter(last, -kInf), -kInf, kInf, 0.0f, -0.0f})
    EXPECT_EQ(x < cut, double{x} <= threshold) << "threshold " << threshold << ", x " << x;
}

TEST(CutChoice, DecidesLikeTheTrainedSplit) {
  std::mt19937 random(11);
  std::vector<double> thresholds = {0.0,
                                    -0.0,
                                    1e-300,
                                    -1e-300,
                                    1e300,
                                    -1e300,
                                    3.4028234663852886e38,
                                    -3.4028234663852886e38,
                                    1.401298464324817e-45,
                                    0.5};
  for (int i = 0; i < 20000; ++i) {
    // As trained trees place them: half-way between two neighbouring training
    // values, computed in double; and the training values themselves.
    const float a = std::bit_cast<float>(static_cast<uint32_t>(random()));
    const float b = std::nextafter(a, kInf);
    if (std::isnan(a) || std::isinf(a) || std::isinf(b)) continue;
    thresholds.push_back(double{a} / 2.0 + double{b} / 2.0);
    thresholds.push_back(double{a});
  }
  for (const double t : thresholds) {
    const auto cut = cut_deciding_like(t);
    ASSERT_TRUE(cut) << t;
    expect_same_decisions(t, *cut);
  }
}

TEST(CutChoice, NoCutForWhatLessThanCannotSay) {
  EXPECT_FALSE(cut_deciding_like(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(cut_deciding_like(std::numeric_limits<double>::quiet_NaN()));
  // Beyond the largest float but below infinity: every finite float goes first.
  EXPECT_EQ(cut_deciding_like(1e39), kInf);
}

// A threshold whose exact cut no 12 columns can spell.
double unspellable_threshold(float& exact_cut) {
  float c = -1.23456789e-20f;
  while (exact_text(c, kCutField)) c = std::nextafter(c, -kInf);
  exact_cut = c;
  return double{std::nextafter(c, -kInf)};  // x <= it: every float below c
}

TEST(CutChoice, ExactWhereTheColumnsHoldIt) {
  const auto choice = choose_cut(0.25, {}, false);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->exactness, CutExactness::every_input);
  EXPECT_EQ(choice->cut, std::nextafter(0.25f, kInf));
}

TEST(CutChoice, OtherwiseTheNearestThatKeepsTheTrainingEvents) {
  float exact;
  const double threshold = unspellable_threshold(exact);
  // Training values well away on both sides: any nearby spellable cut keeps them.
  const std::vector<float> values = {-1.0f, exact * 2, exact / 2, 1.0f};
  std::vector<float> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const auto choice = choose_cut(threshold, sorted, true);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->exactness, CutExactness::training_events);
  EXPECT_NE(choice->cut, exact);
  EXPECT_TRUE(exact_text(choice->cut, kCutField));
  for (const float x : sorted) EXPECT_EQ(x < choice->cut, double{x} <= threshold) << x;

  const auto blind = choose_cut(threshold, {}, false);
  ASSERT_TRUE(blind);
  EXPECT_EQ(blind->exactness, CutExactness::nearest);

  // Training values on both neighbours of the exact cut: no other cut keeps them.
  std::vector<float> tight = {std::nextafter(exact, -kInf), exact};
  EXPECT_FALSE(choose_cut(threshold, tight, true));
}

}  // namespace
}  // namespace bdt::exchange
