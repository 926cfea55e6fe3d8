// The number token conversion near every kind of float32 rounding
// boundary: in every binade, subnormal ones and the top one included, a
// float every 61 and the first and last 64, the nine-digit decimals next to
// the midpoint between it and the float above (the one that rounds to the
// midpoint's nine digits and its two neighbours in the last digit), both
// signs, every exponent spelling and, where the value allows, the fixed
// form of list-directed output; each against strtof, by the token
// conversion and by the table of token shapes (one table per thread, which
// keeps the shapes as they come). Tens of millions of conversions on all
// cores: ctest label "long".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "input/token_shapes.h"
#include "tests/input/number_token_cases.h"

namespace bdt {
namespace {

using test::bits_of;
using test::PlacedToken;
using test::strtof_reading;

constexpr uint32_t kStride = 127;
constexpr uint32_t kEdge = 64;
constexpr uint32_t kBinadeFloats = uint32_t{1} << 23;

// The decimal d.dddddddd x 10^exponent (digits: nine of them) spelled the
// `spelling`th way, with a sign or none.
std::string spelled(const std::string& digits, int exponent, bool negative, int spelling) {
  std::string t = negative ? "-" : (spelling % 3 == 2 ? "+" : "");
  const int form = spelling % 8;
  if (form == 7 && exponent >= -1 && exponent <= 8) {  // list-directed fixed form
    if (exponent == -1) return t + "0." + digits;
    return t + digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
           digits.substr(static_cast<size_t>(exponent) + 1);
  }
  t += digits.substr(0, 1) + "." + digits.substr(1);
  const char* const kLetters[] = {"E", "e", "D", "d", "E", "", "E"};
  const std::string letter = kLetters[form % 7];
  const char exponent_sign = exponent < 0 ? '-' : '+';
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (form == 4 && exponent >= 0) return t + "E" + (magnitude.size() < 2 ? "0" : "") + magnitude;
  if (form == 6)
    return t + "E" + exponent_sign + "0" + (magnitude.size() < 2 ? "0" : "") + magnitude;
  return t + letter + exponent_sign + (magnitude.size() < 2 ? "0" : "") + magnitude;
}

struct Tally {
  uint64_t checked = 0, taken = 0, wrong = 0;
  uint64_t shaped = 0, shaped_wrong = 0;  // by the table of shapes, where the processor has it
  std::string first_wrong, first_shaped_wrong;
};

// The token read by the table of shapes as a list of one value, a blank
// after it and the block's end after that; false where the table leaves it.
bool read_shaped(TokenShapes& shapes, const std::string& token, float& out) {
  char block[32 + 1 + 1 + 96] = {};
  token.copy(block, token.size());
  block[token.size()] = ' ';
  const TokenShapes::Read read = shapes.read_reals(block, block + token.size() + 1, &out, 1);
  return read.values == 1;
}

void check_float(TokenShapes* shapes, uint32_t pattern, int spelling, Tally& tally) {
  const float f = std::bit_cast<float>(pattern);
  const double mid = (static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2;
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, mid, std::chars_format::scientific, 8);
  std::string digits(text, 1);
  digits.append(text + 2, 8);
  int exponent = 0;
  const char* e = std::find(text, end.ptr, 'e') + 1;
  std::from_chars(e + (*e == '+'), end.ptr, exponent);
  const uint64_t nearest = std::stoull(digits);
  for (const uint64_t d : {nearest - 1, nearest, nearest + 1}) {
    if (d < 100000000 || d > 999999999) continue;
    for (const bool negative : {false, true}) {
      const std::string t = spelled(std::to_string(d), exponent, negative, spelling++);
      if (t.size() > number_token_detail::kMaxLength) continue;
      ++tally.checked;
      const uint32_t expected = bits_of(strtof_reading(t));
      float got;
      if (shapes != nullptr && read_shaped(*shapes, t, got)) {
        ++tally.shaped;
        if (bits_of(got) != expected && tally.shaped_wrong++ == 0) tally.first_shaped_wrong = t;
      }
      if (!PlacedToken(t).convert(got)) continue;
      ++tally.taken;
      if (bits_of(got) != expected && tally.wrong++ == 0) tally.first_wrong = t;
    }
  }
}

TEST(NumberTokenSweep, NineDigitDecimalsNextToEveryKindOfBoundary) {
  constexpr uint32_t kBinades = 255;  // biased exponents 0..254: the finite floats
  std::atomic<uint32_t> next_binade{0};
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w) {
    workers.emplace_back([&, w] {
      Tally& tally = tallies[w];
      TokenShapes table;
      TokenShapes* const shapes = TokenShapes::supported() ? &table : nullptr;
      for (uint32_t binade; (binade = next_binade++) < kBinades;) {
        const uint32_t base = binade << 23;
        const int spelling = static_cast<int>(binade);
        for (uint32_t m = 0; m < kBinadeFloats;
             m += (m < kEdge || m >= kBinadeFloats - kEdge - 1) ? 1 : kStride) {
          if ((base | m) == 0x7F7FFFFFu) continue;  // the largest float: no float above
          check_float(shapes, base | m, spelling + static_cast<int>(m), tally);
        }
      }
    });
  }
  for (std::thread& t : workers) t.join();
  Tally all;
  for (const Tally& t : tallies) {
    all.checked += t.checked;
    all.taken += t.taken;
    all.wrong += t.wrong;
    all.shaped += t.shaped;
    all.shaped_wrong += t.shaped_wrong;
    if (all.first_wrong.empty()) all.first_wrong = t.first_wrong;
    if (all.first_shaped_wrong.empty()) all.first_shaped_wrong = t.first_shaped_wrong;
  }
  EXPECT_EQ(all.wrong, 0u) << "first: " << all.first_wrong;
  EXPECT_EQ(all.shaped_wrong, 0u) << "first: " << all.first_shaped_wrong;
  if (TokenShapes::supported()) { EXPECT_GT(all.shaped, all.checked / 2); }
  EXPECT_GT(all.checked, 50'000'000u);
  // Subnormal values and the few next to a midpoint go the exact way.
  EXPECT_GT(all.taken, all.checked / 2);
  std::printf(
      "%llu decimals checked, %llu taken by the token conversion, %llu by the table of shapes\n",
      static_cast<unsigned long long>(all.checked), static_cast<unsigned long long>(all.taken),
      static_cast<unsigned long long>(all.shaped));
}

}  // namespace
}  // namespace bdt
