/*
 * Checks parse_real and parse_int32 against texts whose results are known. A parameterised table
 * fixes the exact bits that fixed-column reads must give, and separate tests cover NaN words,
 * refused texts, free format and the integer range. The last test generates thousands of short
 * numbers and compares parse_real with std::from_chars. No state passes from one test to another.
 */
#include "input/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace bdt {
namespace {

// Comparing bits tells -0 (0x80000000) from +0, which == on floats would call equal.
uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

struct RealCase {
  const char* text;
  int implied_decimals;
  uint32_t expected_bits;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RealCase.
void PrintTo(const RealCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" with " << c.implied_decimals << " implied decimals";
}

class FixedRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(FixedRealTest, ReadsCorrectlyRoundedValue) {
  const RealCase& c = GetParam();
  // No case expects 123, so a parse that returns true without storing a value fails the
  // comparison.
  float x = 123.0f;
  ASSERT_TRUE(parse_real(c.text, RealForm{c.implied_decimals, true}, x)) << c.text;
  EXPECT_EQ(bits(x), c.expected_bits) << c.text << " read as " << x;
}

// The smallest subnormal is about 1.4e-45 and half of it about 7.006e-46, so 1e-45 rounds up to
// bit pattern 1 while 7e-46 drops to zero.
INSTANTIATE_TEST_SUITE_P(
    ImpliedDecimalsAndExponents, FixedRealTest,
    ::testing::Values(
        RealCase{"1234", 2, 0x414570A4},      // 12.34
        RealCase{"5", 5, 0x3851B717},         // 5e-5
        RealCase{"-1", 5, 0xB727C5AC},        // -1e-5: no point, implied decimals
        RealCase{"-1.00000", 5, 0xBF800000},  // the point places the fraction
        RealCase{"0.125-03", 5, 0x3903126F},  // sign-only exponent: 0.125e-3
        RealCase{"0.15000E+01", 5, 0x3FC00000}, RealCase{"15D-1", 0, 0x3FC00000},  // D exponent
        RealCase{"1e39", 5, 0x77F684DF},  // implied decimals first: 1e34
        RealCase{"3.4028235e38", 0, 0x7F7FFFFF},
        RealCase{"3.4028236e38", 0, 0x7F800000},  // beyond the largest float
        RealCase{"-1E400", 0, 0xFF800000},
        RealCase{"1e-40", 0, 0x000116C2},  // subnormal, correctly rounded
        RealCase{"1e-45", 0, 0x00000001},
        RealCase{"7e-46", 0, 0x00000000},  // below half the smallest subnormal
        RealCase{"-1e-999999999999", 0, 0x80000000},
        // Halfway between 1 and the next float: ties go to even (1.0); a
        // digit far beyond the kept ones must still tip it upwards.
        RealCase{"1.000000059604644775390625", 0, 0x3F800000},
        RealCase{"1.00000005960464477539062500000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "000000000000000000000000000000000000000000000001",
                 0, 0x3F800001},
        RealCase{"0.1", 0, 0x3DCCCCCD},
        RealCase{"+", 5, 0x00000000},  // sign, point or exponent alone: zero
        RealCase{"-", 5, 0x80000000}, RealCase{"-.", 5, 0x80000000}, RealCase{".", 5, 0x00000000},
        RealCase{"E5", 5, 0x00000000}, RealCase{"-inf", 5, 0xFF800000},
        RealCase{"Infinity", 5, 0x7F800000}));

TEST(RealText, NanWordsInAnyCase) {
  for (const char* text : {"NaN", "nan", "-NAN", "+nan"}) {
    float x = 0.0f;
    ASSERT_TRUE(parse_real(text, RealForm{}, x)) << text;
    EXPECT_TRUE(std::isnan(x)) << text;
  }
}

TEST(RealText, RejectsMalformedText) {
  // These fail even under the fixed-column rules, which take a lone sign or point as zero. An
  // exponent letter still needs its digits: "E5" reads as zero there, "E" is refused.
  for (const char* text : {"1.5E", "1.5E+", "1.2.3", "1.5E3.0", "1E+-3", "0x10", "1.5Q3", "E",
                           "12a", "1;2", "inf1", "nana", "--"}) {
    float x = 0.0f;
    EXPECT_FALSE(parse_real(text, RealForm{5, true}, x)) << text;
  }
}

TEST(RealText, FreeFormatNeedsDigits) {
  // The first four read as zero in the fixed-column table; the default form refuses them.
  for (const char* text : {"+", "-", ".", "E5", "-.E1"}) {
    float x = 0.0f;
    EXPECT_FALSE(parse_real(text, RealForm{}, x)) << text;
  }
  float x = 0.0f;
  ASSERT_TRUE(parse_real("3", RealForm{}, x));  // no implied decimals in free format
  EXPECT_EQ(x, 3.0f);
  ASSERT_TRUE(parse_real("1.5-3", RealForm{}, x));
  EXPECT_EQ(x, 1.5e-3f);
}

TEST(IntegerText, ThirtyTwoBitRange) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Leading zeros do not count towards overflow, so the long spelling of 12 passes, while the last
  // text exceeds even 64 bits.
  for (const Case& c :
       {Case{"2147483647", true, 2147483647}, Case{"-2147483648", true, INT32_MIN},
        Case{"2147483648", false, 0}, Case{"-2147483649", false, 0}, Case{"+0007", true, 7},
        Case{"00000000000000000012", true, 12}, Case{"-", false, 0}, Case{"+", false, 0},
        Case{"1.0", false, 0}, Case{"1e3", false, 0}, Case{"99999999999999999999", false, 0}}) {
    int32_t v = -1;
    EXPECT_EQ(parse_int32(c.text, v), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
  }
}

}  // namespace
}  // namespace bdt

namespace bdt {
namespace {

// Short numbers take a fast path; the library's correctly rounded
// conversion of the same text is the oracle for it, and for its edges
// (integers around 2^24, powers of ten around 10^10).
TEST(RealText, AgreesWithCorrectlyRoundedConversion) {
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat with short periods, so only the upper 31 are used.
    return static_cast<uint32_t>(state >> 33);
  };
  // 16777217 lies halfway between two floats and goes to the even one, 16777216; 16777219 likewise
  // goes up to 16777220.
  std::vector<std::string> texts = {"16777215", "16777216",   "16777217",     "16777219",
                                    "33554431", "1e10",       "1e11",         "1e-10",
                                    "1e-11",    "9999999e10", "0.0000000001", "-16777217e-10",
                                    "99999999", "8388609.5",  "0.3"};
  for (int i = 0; i < 20000; ++i) {
    std::string t = std::to_string(next() % 100000000);
    // Position 0 turns 4711 into ".4711" and position 4 into "4711.", so both ends are covered.
    const int point = static_cast<int>(next() % (t.size() + 1));
    if (next() % 2) t.insert(static_cast<size_t>(point), ".");
    // The cast comes before the subtraction, which would otherwise wrap in unsigned arithmetic;
    // exponents run from -15 to 15.
    if (next() % 2) t += "e" + std::to_string(static_cast<int>(next() % 31) - 15);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    float ours = 0.0f, oracle = 0.0f;
    ASSERT_TRUE(parse_real(t, RealForm{}, ours)) << t;
    std::string plain = t;
    if (plain.find('.') == std::string::npos && plain.find('e') == std::string::npos) plain += ".";
    // The result code can go unread: no text starts with '+', which from_chars refuses, and
    // nonzero magnitudes stay between 1e-16 and 1e23, well inside float range.
    std::from_chars(plain.data(), plain.data() + plain.size(), oracle);
    ASSERT_EQ(bits(ours), bits(oracle)) << t;
  }
}

}  // namespace
}  // namespace bdt
