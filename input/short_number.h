// The short path of real-number conversion, inline for the scanners' hot
// loops: digits are classified and combined eight bytes at a time straight
// into a 64-bit mantissa, and one double multiplication by a power of ten
// forms the value.
//
// It takes only numbers it can convert exactly right: at most 19 digits
// with a mantissa below 2^53 (an exact double) and a power of ten from
// 10^-22 to 10^22. Positive powers are exact; a negative one is the double
// nearest to it. Either way the product lies within two units of the last
// double place of the exact value, so rounding it to float gives the
// correctly rounded float of the exact value unless the product is that
// close to a midpoint between two floats; those few, and everything else,
// text that is no number included, are left to the exact path
// (number_text.h), which also decides the errors.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/byte_masks.h"

namespace bdt {

namespace short_number_detail {

inline constexpr double kPowersOfTen[] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
inline constexpr int kMaxPower = 22;  // kPowersOfTen[kMaxPower + e] = 10^e
inline constexpr uint64_t kEightDigitScale[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
inline constexpr int kMaxDigits = 19;         // 10^19 - 1 still fits 64 bits
inline constexpr int kMaxExponentDigits = 4;  // beyond 10^22 either way anyway
inline constexpr uint64_t kExactDoubleLimit = uint64_t{1} << 53;
// Products this many double units or fewer from a float midpoint go the
// exact way (the product is within two units of the exact value).
inline constexpr uint64_t kMidpointMargin = 4;

inline constexpr uint64_t kOnes = 0x0101010101010101;

// The next eight bytes, the first in the lowest byte.
inline uint64_t load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// How many of the eight bytes of `word`, from the first, are digits.
inline int leading_digits(uint64_t word) {
  // Per byte, without carries between bytes: nonzero unless the high
  // nibble is 3 and the low one at most 9.
  const uint64_t high_not_3 = (word & (0xF0 * kOnes)) ^ (0x30 * kOnes);
  const uint64_t low_above_9 = ((word & (0x0F * kOnes)) + 0x06 * kOnes) & (0xF0 * kOnes);
  const uint64_t other = high_not_3 | low_above_9;
  const uint64_t other_bytes = (((other & (0x7F * kOnes)) + 0x7F * kOnes) | other) & (0x80 * kOnes);
  return other_bytes == 0 ? 8 : std::countr_zero(other_bytes) / 8;
}

// The value of eight digit bytes, the first in the lowest byte; zero bytes
// count as leading zeros.
inline uint64_t eight_digits_value(uint64_t word) {
  uint64_t v = word & (0x0F * kOnes);
  v = (v * 10 + (v >> 8)) & (0x00FF * 0x0001000100010001);
  v = (v * 100 + (v >> 16)) & (0x0000FFFF * 0x0000000100000001);
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
}

// The value of the first n (0..8) bytes of `word`, all digits.
inline uint64_t digits_value(uint64_t word, int n) {
  // Drop the bytes after the digits; zeros (leading zero digits) come in.
  const int drop = (8 - n) * 4;  // in two steps: a shift by 64 is undefined
  return eight_digits_value((word << drop) << drop);
}

// Takes the run of digits at p into m; returns its length.
inline int take_digits(const char*& p, uint64_t& m) {
  int total = 0;
  for (;;) {
    const uint64_t word = load8(p);
    const int n = leading_digits(word);
    m = m * kEightDigitScale[n] + digits_value(word, n);
    p += n;
    total += n;
    if (n < 8) return total;
  }
}

// m x 10^scale, correctly rounded, when the short path can form it.
inline bool short_to_float(uint64_t m, int scale, bool negative, float& out) {
  if (m >= kExactDoubleLimit || scale < -kMaxPower || scale > kMaxPower) {
    if (m != 0) return false;
    scale = 0;  // zero whatever its exponent
  }
  const double d = static_cast<double>(static_cast<int64_t>(m)) * kPowersOfTen[scale + kMaxPower];
  // From 1e-22 to below 9.1e37 the product is a normal float, whose 29
  // double mantissa bits below float precision are 1000...0 at a midpoint.
  constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;
  constexpr uint64_t kMidpoint = uint64_t{1} << 28;
  if ((std::bit_cast<uint64_t>(d) & kBelowFloat) - (kMidpoint - kMidpointMargin) <=
      2 * kMidpointMargin)
    return false;
  const uint32_t sign = negative ? 0x80000000u : 0u;
  out = std::bit_cast<float>(std::bit_cast<uint32_t>(static_cast<float>(d)) | sign);
  return true;
}

}  // namespace short_number_detail

// Scans [sign] digits [. digits] [exponent] at p, exponent = (E|e|D|d)
// [sign] digits or sign digits, with `implied_decimals` fraction digits
// when there is no point. The bytes from p on must include one that is
// neither a digit, a sign, a point nor an exponent letter (a sentinel), and
// eight bytes from any byte before it must be readable.
// Returns the byte after the number with `out` set, or nullptr when the
// text is not a short number of this form. The caller checks that the
// returned byte ends the number's text.
inline const char* scan_short_real(const char* p, int implied_decimals, float& out) {
  using namespace short_number_detail;
  const bool negative = *p == '-';
  p += negative || *p == '+';

  uint64_t m = 0;
  int digits = take_digits(p, m);
  int scale = -implied_decimals;
  if (*p == '.') {
    ++p;
    const int fraction = take_digits(p, m);
    digits += fraction;
    scale = -fraction;
  }
  if (digits == 0 || digits > kMaxDigits) return nullptr;

  char c = *p;
  const char lower = static_cast<char>(c | 0x20);
  bool exponent = false;
  if (lower == 'e' || lower == 'd') {
    exponent = true;
    c = *++p;
  }
  bool exponent_negative = false;
  if (c == '+' || c == '-') {
    exponent = true;
    exponent_negative = c == '-';
    ++p;
  }
  if (exponent) {  // its digits are required
    uint64_t e = 0;
    const int exponent_digits = take_digits(p, e);
    if (exponent_digits == 0 || exponent_digits > kMaxExponentDigits) return nullptr;
    scale += exponent_negative ? -static_cast<int>(e) : static_cast<int>(e);
  }

  if (!short_to_float(m, scale, negative, out)) return nullptr;
  return p;
}

// Where the digits and points of a token lie: bit i for byte i.
struct TokenMasks {
  uint32_t digits;
  uint32_t points;
};

// The number that fills the `length` (1..15) bytes at p exactly, in the
// same forms as scan_short_real, found from the masks of those bytes
// instead of byte by byte. 24 bytes from p must be readable. False when
// the text is not a short number of these forms.
inline bool convert_short_token(const char* p, int length, TokenMasks masks, int implied_decimals,
                                float& out) {
  using namespace short_number_detail;
  const uint32_t token = (1u << length) - 1;
  const bool negative = p[0] == '-';
  const int sign = negative || p[0] == '+';
  // The mantissa runs from after the sign to the first byte that is
  // neither a digit nor a point.
  const uint32_t other = ~(masks.digits | masks.points) & token & ~static_cast<uint32_t>(sign);
  const int mantissa_end = other ? std::countr_zero(other) : length;
  const uint32_t points = masks.points & ((1u << mantissa_end) - 1);
  if (points & (points - 1)) return false;  // a second point
  const int point = points ? std::countr_zero(points) : mantissa_end;
  const int whole = point - sign;
  const int fraction = points ? mantissa_end - point - 1 : 0;
  if (whole + fraction == 0 || whole > 8 || fraction > 8) return false;
  const uint64_t m = digits_value(load8(p + sign), whole) * kEightDigitScale[fraction] +
                     digits_value(load8(p + point + 1), fraction);
  int scale = points ? -fraction : -implied_decimals;

  if (mantissa_end < length) {  // (E|e|D|d) [sign] digits, or sign digits
    const char* q = p + mantissa_end;
    const char lower = static_cast<char>(*q | 0x20);
    const bool letter = lower == 'e' || lower == 'd';
    q += letter;
    const bool exponent_sign = q < p + length && (*q == '+' || *q == '-');
    if (!letter && !exponent_sign) return false;
    const bool exponent_negative = exponent_sign && *q == '-';
    q += exponent_sign;
    const int at = static_cast<int>(q - p);
    const int exponent_digits = length - at;
    if (exponent_digits < 1 || exponent_digits > kMaxExponentDigits) return false;
    const uint32_t wanted = ((1u << exponent_digits) - 1) << at;
    if ((masks.digits & wanted) != wanted) return false;
    const int e = static_cast<int>(digits_value(load8(q), exponent_digits));
    scale += exponent_negative ? -e : e;
  }
  return short_to_float(m, scale, negative, out);
}

// The commonest token, [sign] digits [. digits] with one to seven digits,
// read as convert_short_token reads it but with less work: the token's
// last eight bytes are taken, the point removed by moving the bytes before
// it up over it, the bytes before the first digit cleared, and the digits
// combined in one pass. The value m / 10^f (m below 10^7, f at most 7) is
// then formed as m x 10^-f in double precision, within 2^-52 of it, while
// no such quotient comes nearer than 2^-48 (relative) to a midpoint between
// two floats: one that ends in binary has at most 24 significant bits and is
// a float itself, any other differs from a midpoint by at least
// 1 / (10^f x 2^25) of its size. So rounding the product to float gives the
// correctly rounded value, without the latency of a division. 8 bytes
// before p and 24 from it must be readable. False when the token has
// another form.
inline bool convert_plain_decimal(const char* p, int length, TokenMasks masks, float& out) {
  using namespace short_number_detail;
  const uint32_t first = static_cast<unsigned char>(p[0]);
  const uint32_t negative = first == '-';
  const uint32_t sign = negative | (first == '+');
  const uint32_t body = ((1u << length) - 1) & ~sign;
  const uint32_t points = masks.points & body;
  const uint32_t has_point = points != 0;
  const uint32_t digits = static_cast<uint32_t>(length) - sign - has_point;
  if (((body & ~(masks.digits | points)) | (points & (points - 1))) != 0 || digits - 1 > 6)
    return false;
  const int point = has_point ? std::countr_zero(points) : length;
  const int fraction = length - point - static_cast<int>(has_point);

  // The token's last byte becomes byte 7 of the word; the digits then lie
  // in bytes 1..7 once the point is out.
  uint64_t word = load8(p + length - 8);
  // The bytes below the point's move up by one over it. Without a point
  // nothing moves, and only byte 0, never a digit here, is cleared.
  const int at_bits = has_point ? 8 * (8 - (length - point)) : 0;
  const uint64_t below = (uint64_t{1} << at_bits) - 1;
  word = ((word & below) << 8) | (word & ~(below | uint64_t{0xFF} << at_bits));
  const uint64_t digit_bytes = word & (~uint64_t{0} << (8 * (8 - digits)));
  const double product =
      static_cast<double>(static_cast<int32_t>(eight_digits_value(digit_bytes))) *
      kPowersOfTen[kMaxPower - fraction];
  const float v = static_cast<float>(product);
  out = std::bit_cast<float>(std::bit_cast<uint32_t>(v) | negative << 31);
  return true;
}

namespace short_number_detail {

// For a clean token's last eight bytes as one word: the bytes of a body
// (what follows the sign) of each length 0..8,
inline constexpr auto kBodyBytes = [] {
  std::array<uint64_t, 9> bytes{};
  for (size_t body = 1; body <= 8; ++body) bytes[body] = ~uint64_t{0} << (8 * (8 - body));
  return bytes;
}();
// the bytes up to a point at byte j (0..7; none at 8),
inline constexpr auto kUpToPoint = [] {
  std::array<uint64_t, 9> bytes{};
  for (size_t j = 0; j < 8; ++j) bytes[j] = ~uint64_t{0} >> (8 * (7 - j));
  return bytes;
}();
// and the factor of the digits' value: ±10^-(7 - j) (the double nearest to
// it), ±1 without a point, at [2j + negative].
inline constexpr auto kPointFactors = [] {
  std::array<double, 9 * 2> factors{};
  for (size_t j = 0; j <= 8; ++j) {
    const int fraction = j < 8 ? 7 - static_cast<int>(j) : 0;
    factors[2 * j] = kPowersOfTen[kMaxPower - fraction];
    factors[2 * j + 1] = -factors[2 * j];
  }
  return factors;
}();
inline constexpr uint64_t kExactMantissaLimit = 10'000'000;

}  // namespace short_number_detail

// convert_plain_decimal for a token already known to hold nothing but the
// bytes of numbers, '-' to '9', '+' and E, e, D, d (free_format.cpp finds
// the runs of such bytes while it splits the line), with fewer steps:
// among these bytes only the digits have bit 4 set, so one mask finds the
// point,
// and the bytes before the first digit are cleared rather than tested.
// Gives the digits' value m and the signed factor 10^-f (the double
// nearest to it); the value is then formed as there, m x 10^-f in double
// precision rounded to float, correctly rounded for m below 10^7 and f at
// most 7 (clean_decimal_value); leading zeros do not count. Apart so that a caller can form many
// values together. 8 bytes before p must be readable. False when the token has another form.
// `kFlat`: without branches on the token's form, for tokens of mixed forms,
// at the cost of the work an early answer saves.
template <bool kFlat = false>
BDT_SCAN_INLINE bool clean_decimal_parts(const char* p, uint64_t length, uint32_t& mantissa,
                                         double& factor) {
  using namespace short_number_detail;
  const uint64_t negative = p[0] == '-';
  const uint64_t sign = negative | uint64_t{p[0] == '+'};
  uint64_t body = length - sign;  // bytes after the sign
  // A zero before eight more bytes adds nothing: "0.0265409".
  uint64_t fits = 1;
  if constexpr (kFlat) {
    fits = uint64_t{body - 1 <= 7} | (uint64_t{body == 9} & uint64_t{p[sign] == '0'});
    body = body > 8 ? 8 : body;
  } else if (body - 1 > 7) {
    if (body != 9 || p[sign] != '0') return false;
    body = 8;
  }
  // The token's last byte becomes byte 7 of the word, its body the top
  // `body` bytes; the bytes below turn into leading zeros.
  const uint64_t body_bytes = kBodyBytes[body];
  const uint64_t word = load8(p + length - 8) & body_bytes;
  const uint64_t points = ~word & body_bytes & (0x10 * kOnes);  // bit 4 of each non-digit
  // A digit, one non-digit at most, and that a point: bit 0 clear (a
  // minus, a plus, a slash and E or e have it set) and bit 1 set (D and d
  // have it clear).
  const uint64_t others =
      (points & (points - 1)) | (word & (points >> 4)) | (~word & (points >> 3));
  uint64_t form = 1;
  if constexpr (kFlat) {
    form = uint64_t{(word & (0x10 * kOnes)) != 0} & uint64_t{others == 0};
  } else if ((word & (0x10 * kOnes)) == 0 || others != 0) {
    return false;
  }
  const auto point = static_cast<uint64_t>(std::countr_zero(points)) / 8;  // 8 without one
  // The bytes up to the point's move up by one over it.
  const uint64_t digit_bytes = word ^ ((word ^ (word << 8)) & kUpToPoint[point]);
  uint64_t m = (digit_bytes & (0x0F * kOnes)) * (10 * 256 + 1) >> 8;
  m = (m & (0x00FF * 0x0001000100010001)) * (100 * 65536 + 1) >> 16;
  m = (m & (0x0000FFFF * 0x0000000100000001)) * (10000 * (uint64_t{1} << 32) + 1) >> 32;
  if constexpr (!kFlat) {
    if (m >= kExactMantissaLimit) return false;  // eight digits
  }
  factor = kPointFactors[2 * point + negative];
  mantissa = static_cast<uint32_t>(m);
  return (fits & form & uint64_t{m < kExactMantissaLimit}) != 0;
}

inline float clean_decimal_value(uint32_t mantissa, double factor) {
  return static_cast<float>(static_cast<double>(static_cast<int32_t>(mantissa)) * factor);
}

inline bool convert_clean_decimal(const char* p, uint64_t length, float& out) {
  uint32_t mantissa;
  double factor;
  if (!clean_decimal_parts(p, length, mantissa, factor)) return false;
  out = clean_decimal_value(mantissa, factor);
  return true;
}

}  // namespace bdt
