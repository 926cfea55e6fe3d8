#include "input/token_shapes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bdt {
namespace {

// `text` as a block holds it: a zero byte after it, then bytes that would
// read as more numbers if the reading went past the zero.
std::string as_block(const std::string& text) { return text + '\0' + std::string(96, '7'); }

struct Outcome {
  std::vector<float> values;
  size_t stop;  // offset in the text
};

Outcome read(TokenShapes& shapes, const std::string& text, int count) {
  const std::string block = as_block(text);
  std::vector<float> values(static_cast<size_t>(count), -7.0f);
  const TokenShapes::Read got =
      shapes.read_reals(block.data(), block.data() + text.size(), values.data(), count);
  values.resize(static_cast<size_t>(got.values));
  return {values, static_cast<size_t>(got.stop - block.data())};
}

void expect_same_bits(const std::vector<float>& got, const std::vector<float>& expected,
                      const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(expected[i]))
        << what << ", value " << i << ": " << got[i] << " for " << expected[i];
}

class TokenShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TokenShapes::supported()) GTEST_SKIP() << "the processor lacks AVX2 or BMI2";
  }
};

// What the table takes and where it stops: the number forms programs write,
// and everything else left at its token's start for the reader's other ways.
TEST_F(TokenShapesTest, TakesNumberFormsAndStopsAtTheRest) {
  struct Case {
    const char* text;
    int count;
    std::vector<float> values;
    size_t stop;
  };
  const Case kCases[] = {
      {"  2.5619E+00 -3.6911E+01\n", 2, {2.5619f, -36.911f}, 24},
      {"2.5619e+00 4.6020D+01 +1.0212d-01 1.5-3 2+2 ",
       5,
       {2.5619f, 46.02f, 0.10212f, 1.5e-3f, 200.0f},
       43},
      {"2.56188989 -0.0449298993 1.23456784e-05\t5.\n",
       4,
       {2.56188989f, -0.0449298993f, 1.23456784e-05f, 5.0f},
       42},
      {".5 -.5E1 +7 5 123456789012 1E5 ", 6, {0.5f, -5.0f, 7.0f, 5.0f, 123456789012.0f, 1e5f}, 30},
      {"1.5 2.5 3.5", 2, {1.5f, 2.5f}, 7},   // the count reached: after the last
      {"1.5\r\n2.5\n", 2, {1.5f, 2.5f}, 8},  // line ends are blanks
      {"0E9999 -0.0 1E-65 9E+40 ", 4, {0.0f, -0.0f, 0.0f, INFINITY}, 23},
      {"1.5,2.5 3", 2, {}, 0},  // a comma
      {"1.5 2,5 3", 3, {1.5f}, 4},
      {"1.5 2/ 3", 3, {1.5f}, 4},   // a slash
      {"1.5 2*3 3", 3, {1.5f}, 4},  // a repeat
      {"1.5 NaN 3", 3, {1.5f}, 4},  // words
      {"1 123456789012 3 ", 3, {1.0f, 123456789012.0f, 3.0f}, 16},
      {"1 1234567890123456 3", 3, {1.0f}, 2},  // sixteen bytes
      {"1 1234567890123 3", 3, {1.0f}, 2},     // thirteen mantissa digits
      {"1 1.5E+12345 3", 3, {1.0f}, 2},        // five exponent digits
      {"1 1E 3", 3, {1.0f}, 2},                // an exponent without digits
      {"1 1.2.3 --1 3", 3, {1.0f}, 2},
      {"1 16777217 3", 3, {1.0f}, 2},  // a midpoint: the exact path decides
      {"1 1e-46 3", 3, {1.0f}, 2},     // below the normal floats: the same
      {"1.5 2.5", 2, {1.5f}, 4},       // the last token touches the block's end
      {"", 2, {}, 0},
      {"   ", 2, {}, 3},
  };
  for (const Case& c : kCases) {
    TokenShapes shapes;
    const Outcome got = read(shapes, c.text, c.count);
    expect_same_bits(got.values, c.values, c.text);
    EXPECT_EQ(got.stop, c.stop) << c.text;
  }
}

// Two shapes that share a slot of the table, alternating: each replaces the
// other as the tokens come, and no token may be read by the other's shape.
TEST_F(TokenShapesTest, ShapesSharingASlotAlternate) {
  std::string text;
  std::vector<float> expected;
  for (int i = 0; i < 300; ++i) {
    const bool exponent = i % 3 != 0;
    text += exponent ? "1.5E+" + std::to_string(i % 10) : "1." + std::to_string(1000 + i);
    text += ' ';
    expected.push_back(exponent ? std::stof("1.5E+" + std::to_string(i % 10))
                                : std::stof("1." + std::to_string(1000 + i)));
  }
  TokenShapes shapes;
  const Outcome got = read(shapes, text, 300);
  expect_same_bits(got.values, expected, "alternating shapes");
  EXPECT_EQ(got.stop, text.size() - 1);
  EXPECT_EQ(shapes.shapes_kept(), 1);
}

// Lists longer than a pass of the table: the count is kept exactly, and a
// file of one program keeps a few shapes only.
TEST_F(TokenShapesTest, LongListsOfOneForm) {
  std::string text;
  std::vector<float> expected;
  for (int i = 0; i < 1000; ++i) {
    char token[32];
    const float x = std::ldexp(static_cast<float>(i * 7919 % 1000 + 1), i % 20 - 10);
    std::snprintf(token, sizeof token, "%11.4E ", static_cast<double>(i % 2 ? -x : x));
    text += token;
    expected.push_back(std::stof(token));
  }
  for (const int count : {1, 63, 64, 65, 200, 999}) {
    TokenShapes shapes;
    const Outcome got = read(shapes, text, count);
    expect_same_bits(got.values, std::vector<float>(expected.begin(), expected.begin() + count),
                     "count " + std::to_string(count));
    EXPECT_EQ(got.stop, static_cast<size_t>(12 * count - 1)) << count;
    EXPECT_LE(shapes.shapes_kept(), 2);
  }
}

}  // namespace
}  // namespace bdt
