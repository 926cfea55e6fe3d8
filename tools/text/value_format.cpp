/*
 * Writes one float's text at out without a terminating null, so the returned end gives its length.
 */
#include "tools/text/value_format.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace bdt::text {
namespace {

char* append(char* out, const char* text) {
  const size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

}  // namespace

char* format_decimal(char* out, uint32_t bits) {
  constexpr uint32_t exponent_mask = 0x7F800000, fraction_mask = 0x007FFFFF;
  // An exponent of all ones means infinity (0x7F800000) or, with fraction bits set, NaN
  // (0x7FC00000).
  if ((bits & exponent_mask) == exponent_mask) {
    if ((bits & fraction_mask) != 0) return append(out, "nan");
    return append(out, (bits >> 31) != 0 ? "-inf" : "inf");
  }
  return std::to_chars(out, out + kMaxValueChars, std::bit_cast<float>(bits)).ptr;
}

char* format_hex(char* out, uint32_t bits) {
  static constexpr char digits[] = "0123456789abcdef";
  // Highest four bits first, leading zeros kept: 1 gives 00000001.
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = digits[(bits >> shift) & 0xF];
  return out;
}

}  // namespace bdt::text
