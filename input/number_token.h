// The event reader's conversion of any short number token: what Fortran
// E and F editing, list-directed output and C's %g write (2.5296E+00,
// 2.52959991, -1.23456784e-05, +3.0D0), up to 16 bytes. The token is
// checked and its parts located from masks of its sixteen bytes; its
// mantissa digits, the point taken out, are combined in vector lanes; and
// the value is formed as one double product m x 10^s rounded to float.
//
// Why that is the correctly rounded float: m has at most 16 digits (exact,
// or within half a unit of the last place once above 2^53), the power of
// ten is the double nearest to it (exact up to 10^22), and the product
// rounds once more, so the double lies within three units of its last
// place of the exact value. Rounding it to float gives the correctly
// rounded float unless the double is that close to a midpoint between two
// floats, which its 29 bits below float precision show; those few, and
// values that would be subnormal floats, are left to the exact path
// (number_text.h), as is all text this does not take.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "input/byte_masks.h"
#include "input/short_number.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bdt {

namespace number_token_detail {

inline constexpr int kMaxLength = 16;
inline constexpr int kMaxExponentDigits = 4;
// 10^kLowestPower .. 10^kHighestPower, each the double nearest to it.
// Outside: a nonzero mantissa of at most 16 digits gives a value beyond
// the floats (above 10^40) or below half the least subnormal (10^-48).
inline constexpr int kLowestPower = -64;
inline constexpr int kHighestPower = 40;
inline constexpr double kPowers[] = {
    1e-64, 1e-63, 1e-62, 1e-61, 1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53,
    1e-52, 1e-51, 1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41,
    1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29,
    1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17,
    1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
    1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,
    1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,
    1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40};
static_assert(std::size(kPowers) == kHighestPower - kLowestPower + 1);

// Double units from a float midpoint within which the exact path decides
// (the product is within three).
inline constexpr uint64_t kMidpointMargin = 4;
// Least biased double exponent of a normal float's value (2^-126).
inline constexpr uint64_t kLeastNormalExponent = 1023 - 126;
// A normal float's value as a double: its 29 mantissa bits below float
// precision, which are 1000...0 at a midpoint between two floats.
inline constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;
inline constexpr uint64_t kMidpoint = uint64_t{1} << 28;

// m x 10^scale, correctly rounded, signed; false where the exact path decides.
BDT_SCAN_INLINE bool scaled_to_float(uint64_t m, int scale, uint32_t negative, float& out) {
  const uint32_t sign = negative << 31;
  if (m == 0 || scale < kLowestPower) {
    out = std::bit_cast<float>(sign);
    return true;
  }
  if (scale > kHighestPower) {
    out = std::bit_cast<float>(sign | 0x7F800000u);
    return true;
  }
  const double d = static_cast<double>(static_cast<int64_t>(m)) * kPowers[scale - kLowestPower];
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  if ((bits >> 52) < kLeastNormalExponent ||
      (bits & kBelowFloat) - (kMidpoint - kMidpointMargin) <= 2 * kMidpointMargin)
    return false;
  out = std::bit_cast<float>(std::bit_cast<uint32_t>(static_cast<float>(d)) | sign);
  return true;
}

// A condition as a bit, for conditions combined without branches.
inline uint32_t flag(bool condition) { return condition; }

// Sixteen 0xFF bytes, then sixteen zero bytes: 16 bytes loaded from
// kLeading + 16 - k have the first k set.
alignas(64) inline constexpr unsigned char kLeading[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace number_token_detail

// The number that fills the `length` (1..16) bytes at p exactly:
// [sign] digits [. [digits]] or [sign] . digits, then optionally an exponent
// (E|e|D|d) [sign] digits or sign digits, of at most four digits. 16 bytes
// before p and 16 from it must be readable. False when the text has another
// form, or when the exact path is to decide its value.
struct NumberParts {
  uint64_t mantissa;  // the digits, the point taken out
  int32_t scale;      // the value is mantissa x 10^scale
  uint32_t negative;  // 1 for a minus sign
};

BDT_SCAN_INLINE bool number_token_parts(const char* p, int length, NumberParts& parts) {
  using namespace number_token_detail;
  const uint32_t token = (uint32_t{1} << length) - 1;
  uint32_t digits, points, letters, signs;
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  digits = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset)));
  points = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  letters = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(lower, _mm_set1_epi8('e')), _mm_cmpeq_epi8(lower, _mm_set1_epi8('d')))));
  signs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')))));
#else
  digits = points = letters = signs = 0;
  for (int i = 0; i < kMaxLength; ++i) {
    const char c = p[i];
    const char l = static_cast<char>(c | 0x20);
    digits |= uint32_t{c >= '0' && c <= '9'} << i;
    points |= uint32_t{c == '.'} << i;
    letters |= uint32_t{l == 'e' || l == 'd'} << i;
    signs |= uint32_t{c == '+' || c == '-'} << i;
  }
#endif
  digits &= token;
  letters &= token;
  signs &= token;

  // Mantissa: from after the sign to the first byte that is neither a digit
  // nor a point (or the token's end).
  const uint32_t negative = p[0] == '-';
  const uint32_t sign = signs & 1;
  const uint32_t other = ~(digits | points) & token & ~sign;
  const int end = std::countr_zero(other | (uint32_t{1} << length));
  const uint32_t point = points & ((uint32_t{1} << end) - 1);
  const int point_at = std::countr_zero(point | (uint32_t{1} << end));
  const uint32_t has_point = point != 0;
  const int count = end - static_cast<int>(sign + has_point);  // mantissa digits
  int scale = point_at + static_cast<int>(has_point) - end;    // -(fraction digits)

  // Exponent: (E|e|D|d) [sign] digits or sign digits, to the token's end:
  // every byte of the token that is not a digit is the sign, the point, the
  // letter or the exponent's sign. Without branches, as its presence and
  // its sign vary from token to token.
  const uint32_t letter = letters & (uint32_t{1} << end);
  const int at = end + static_cast<int>(letter != 0);
  const uint32_t exponent_sign = signs & ~sign & (uint32_t{1} << at);
  const int first_digit = at + static_cast<int>(exponent_sign != 0);
  const auto exponent_digits = static_cast<uint32_t>(length - first_digit);
  const uint32_t expected_others = sign | point | letter | exponent_sign;
  const uint32_t bad = flag((point & (point - 1)) != 0) | flag(count == 0) |
                       flag((digits | expected_others) != token) |
                       (flag(end < length) & flag(exponent_digits - 1 >= kMaxExponentDigits));
  if (bad) return false;
  // The exponent's digits end the token: its last four bytes, those before
  // them cleared (up to three before the token, which 16 readable bytes
  // allow).
  uint32_t last4;
  std::memcpy(&last4, p + length - 4, 4);
  if constexpr (std::endian::native == std::endian::big) last4 = __builtin_bswap32(last4);
  const auto exponent_bytes = static_cast<uint32_t>(~uint64_t{0} << (8 * (4 - exponent_digits)));
  uint64_t e = (last4 & exponent_bytes) - (0x30303030u & exponent_bytes);
  e = (e * 10 + (e >> 8)) & 0x00FF00FF;
  e = (e * 100 + (e >> 16)) & 0xFFFF;
  const auto flip = -static_cast<int32_t>(flag(exponent_sign != 0) & flag(p[at] == '-'));
  scale += (static_cast<int32_t>(e) ^ flip) - flip;

  uint64_t m;
#if defined(__SSE2__)
  // The sixteen bytes ending with the mantissa's last; the bytes up to the
  // point move up over it, those before the first digit are cleared.
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + end - 16));
  const int moved = (point_at + 17 - end) & -static_cast<int>(point != 0);
  const __m128i move =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeading + kMaxLength - moved));
  const __m128i joined =
      _mm_or_si128(_mm_and_si128(move, _mm_slli_si128(tail, 1)), _mm_andnot_si128(move, tail));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeading + count));
  const __m128i values = _mm_andnot_si128(before, _mm_sub_epi8(joined, _mm_set1_epi8('0')));
  // Byte 15 is the last digit: pairs, fours, eights of digits.
  const __m128i pairs = _mm_add_epi16(
      _mm_mullo_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(10)),
      _mm_srli_epi16(values, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i eights =
      _mm_add_epi64(_mm_mul_epu32(fours, _mm_set1_epi64x(10000)), _mm_srli_epi64(fours, 32));
  m = static_cast<uint64_t>(_mm_cvtsi128_si64(eights)) * 100000000 +
      static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(eights, eights)));
#else
  m = 0;
  for (int i = static_cast<int>(sign); i < end; ++i)
    if (i != point_at) m = m * 10 + static_cast<uint64_t>(p[i] - '0');
#endif
  parts = {m, scale, negative};
  return true;
}

BDT_SCAN_INLINE bool convert_number_token(const char* p, int length, float& out) {
  NumberParts parts;
  return number_token_parts(p, length, parts) &&
         number_token_detail::scaled_to_float(parts.mantissa, parts.scale, parts.negative, out);
}

}  // namespace bdt
