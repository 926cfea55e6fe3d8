#include "exchange/field_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "exchange/model_fields.h"

namespace bdt::exchange {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

TEST(FieldText, ChosenTexts) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.5f, "0.5"},
      {-0.0f, "-0."},
      {0.0f, "0."},
      {1.0f, "1."},
      {100000.0f, "100000."},
      {0.123456789f, "0.12345679"},       // nine digits: E12.5 would keep five
      {1.17549435e-38f, "1.1754944-38"},  // the least normal float
      {-3.40282347e38f, "-34028235E36"},  // implied decimals: 34028235 x 10^-5 x 10^36
      {1.40129846e-45f, "1.E-45"},        // the least subnormal
      {kInf, "Inf"},
      {-kInf, "-Inf"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    const auto text = exact_text(c.value, kCutField);
    ASSERT_TRUE(text) << c.text;
    EXPECT_EQ(*text, c.text);
  }
}

TEST(FieldText, TheHeaderFieldsHaveTenColumnsAndTwoImpliedDecimals) {
  const RealFieldRef first{header_layout, 1};
  EXPECT_EQ(exact_text(12.5f, first), "12.5");
  const auto read = read_back("1234", first);  // implied decimals
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, 12.34f);
  EXPECT_FALSE(read_back("12345678901", first));  // wider than the field
}

// Whatever text is chosen reads back bit for bit and fits; the floats
// without one are few and all need nine digits and a sign.
TEST(FieldText, RandomFloatsReadBackExactly) {
  std::mt19937 random(5);
  int without_text = 0;
  constexpr int kCount = 50000;
  for (int i = 0; i < kCount; ++i) {
    const float x = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isnan(x)) continue;
    const auto text = exact_text(x, kCutField);
    if (!text) {
      ++without_text;
      EXPECT_LT(x, 0) << x;
      continue;
    }
    ASSERT_LE(text->size(), 12u) << *text;
    const auto read = read_back(*text, kCutField);
    ASSERT_TRUE(read) << *text;
    ASSERT_EQ(bits(*read), bits(x)) << *text;
  }
  EXPECT_LT(without_text, kCount / 20);
}

TEST(FieldText, NearestSpellableStaysWithinItsBounds) {
  // A float no twelve columns spell: negative, nine digits, two-digit exponent.
  float unspellable = -1.23456789e-20f;
  while (exact_text(unspellable, kCutField)) unspellable = std::nextafter(unspellable, -kInf);
  const auto any = nearest_spellable(unspellable, -kInf, kInf, kCutField);
  ASSERT_TRUE(any);
  EXPECT_NE(*any, unspellable);
  EXPECT_TRUE(exact_text(*any, kCutField));
  // Bounded to the value alone: nothing.
  EXPECT_FALSE(nearest_spellable(unspellable, unspellable, unspellable, kCutField));
  // Bounded above: the answer is at or below the bound.
  const auto low = nearest_spellable(unspellable, -kInf, unspellable, kCutField);
  ASSERT_TRUE(low);
  EXPECT_LT(*low, unspellable);
  const auto high = nearest_spellable(unspellable, unspellable, kInf, kCutField);
  ASSERT_TRUE(high);
  EXPECT_GT(*high, unspellable);
}

}  // namespace
}  // namespace bdt::exchange
