// The event reader's conversion of short number tokens (number_token.h):
// the forms other programs write are taken and read as strtof reads them;
// what is no number of the reading rules is left to the general path.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "input/number_text.h"
#include "tests/input/number_token_cases.h"

namespace bdt {
namespace {

using test::bits_of;
using test::PlacedToken;
using test::strtof_reading;

// Tokens of every form, taken by the conversion and correctly rounded.
TEST(NumberToken, TakesEveryFormProgramsWrite) {
  const char* const kTaken[] = {
      // Fortran E and D editing, 1P and not, every exponent spelling
      "2.5296E+00", "-2.5296E+00", "+2.5296E+00", "2.5296e+00", "2.5296D+00", "2.5296d+00",
      "2.5296E-01", "0.2530E+01", "2.5296E00", "2.5296E0", "2.5296+00", "2.5296-01", "2.5296E+000",
      "2.5296E+0000", "-3.4028E+38", "1.1755E-38", "9.9999E+37",
      // gfortran list-directed output and C %.9g: nine significant digits
      "2.52959991", "-2.52959991", "0.100000001", "9.99990031E-02", "-3.39999995E+38", "123456792.",
      "12345678.0", "0.00000000", "1.17549436E-38", "3.40282347E+38", "0.0123456791",
      "1.23456791e-05", "-1.23456791e-05", "+1.23456791e-05", "0.000123456791",
      // %.6g, F editing, integers, points at either end
      "2.5296", "-36.9109", "3", "-0", "+0", "0", "5.", ".5", "-.5", "+5.", "1234567890123456",
      "0.00000000000001", "1e5", "1E-5", "1d5", "1-5", "1+5", "1.2e-38", "1.5e38",
      // beyond the floats: overflow and underflow
      "1e39", "-1e39", "1e9999", "1e-65", "-1e-9999", "0e9999", "-0E-9999"};
  for (const char* text : kTaken) {
    float got = 7.0f;
    ASSERT_TRUE(PlacedToken(text).convert(got)) << text;
    EXPECT_EQ(bits_of(got), bits_of(strtof_reading(text))) << text;
  }
}

// Text the conversion leaves alone: no number, or one the general path
// decides (long exponents, subnormal values, more than 16 bytes).
TEST(NumberToken, LeavesTheRestToTheGeneralPath) {
  const char* const kLeft[] = {"",         "+",
                               "-",        ".",
                               "-.",       "+.",
                               "e5",       "E+05",
                               "-e5",      "1e",
                               "1e+",      "1E-",
                               "1+",       "1.5.3",
                               "1..5",     "1e5.3",
                               "1e+-5",    "1e5e5",
                               "1ee5",     "1ed5",
                               "--1",      "+-1",
                               "1-+5",     "1e12345",
                               "1,5",      "1/2",
                               "1*2",      "1 2",
                               "nan",      "inf",
                               "1f5",      "0x10",
                               "1.5E+0.5", "1.17549435E-38",
                               "1e-41",    "1.4013e-45",
                               "-7e-46",   "1e-50",
                               "1.5E+00/", "5/",
                               "/5",       "1.5x"};
  for (const char* text : kLeft) {
    float got = 7.0f;
    EXPECT_FALSE(PlacedToken(text).convert(got)) << text;
  }
}

// Values at and next to the midpoints between two floats, with nine to
// sixteen significant digits: taken or not, never a wrong value.
TEST(NumberToken, MidpointsAreNeverMisread) {
  std::mt19937_64 rng(19);
  std::uniform_int_distribution<uint32_t> pattern(0x00800000u, 0x7F7FFFFEu);
  char text[64];
  int taken = 0, tried = 0;
  for (int k = 0; k < 20000; ++k) {
    const float f = std::bit_cast<float>(pattern(rng));
    const double mid = (static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2;
    for (const double x : {mid, std::nextafter(mid, 0.0), std::nextafter(mid, INFINITY)}) {
      const int precision = 8 + static_cast<int>(rng() % 5);  // 9 to 13 digits
      const auto end = std::to_chars(text, text + sizeof text, k % 2 ? -x : x,
                                     std::chars_format::scientific, precision);
      const std::string t(text, end.ptr);
      if (t.size() > number_token_detail::kMaxLength) continue;
      ++tried;
      float got;
      if (!PlacedToken(t).convert(got)) continue;
      ++taken;
      ASSERT_EQ(bits_of(got), bits_of(strtof_reading(t))) << t;
    }
  }
  // Only those within a few double units of a midpoint are left.
  EXPECT_GT(taken, tried * 9 / 10);
}

// Random values in each form and spelling, with the general path's exact
// conversion beside the oracle.
TEST(NumberToken, RandomValuesInEveryForm) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> exponent(-40, 39);
  char text[64];
  for (int k = 0; k < 200000; ++k) {
    const float f = static_cast<float>(std::pow(10.0, exponent(rng)) * (rng() % 2 ? -1 : 1));
    std::to_chars_result end{};
    switch (k % 4) {
      case 0:
        end = std::to_chars(text, text + sizeof text, f, std::chars_format::scientific,
                            static_cast<int>(rng() % 9));
        break;
      case 1:
        end = std::to_chars(text, text + sizeof text, f, std::chars_format::general,
                            1 + static_cast<int>(rng() % 9));
        break;
      case 2:
        end = std::to_chars(text, text + sizeof text, f, std::chars_format::fixed,
                            static_cast<int>(rng() % 8));
        break;
      default: end = std::to_chars(text, text + sizeof text, f); break;
    }
    std::string t(text, end.ptr);
    if (const size_t e = t.find('e'); e != std::string::npos) {
      const char* const kLetters[] = {"e", "E", "d", "D", ""};
      std::string letter = kLetters[rng() % 5];
      std::string rest = t.substr(e + 1);
      if (rest[0] == '+' && !letter.empty() && rng() % 2) rest.erase(0, 1);
      t = t.substr(0, e) + letter + rest;
    }
    if (t[0] != '-' && rng() % 4 == 0) t.insert(0, "+");
    if (t.size() > number_token_detail::kMaxLength) continue;
    float got, exact;
    if (!PlacedToken(t).convert(got)) continue;
    ASSERT_EQ(bits_of(got), bits_of(strtof_reading(t))) << t;
    ASSERT_TRUE(parse_real_exact(t, RealForm{}, exact)) << t;
    ASSERT_EQ(bits_of(got), bits_of(exact)) << t;
  }
}

}  // namespace
}  // namespace bdt
