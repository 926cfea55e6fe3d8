#include "input/decimal_number.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace bdt {

namespace {

// Powers of ten that a float holds exactly.
constexpr float kExactPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                  1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

float DecimalNumber::to_float(int implied_decimals) const {
  const float zero = negative_ ? -0.0f : 0.0f;
  if (kept_ == 0) return zero;
  const float inf =
      negative_ ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();

  // value = SIGNIFICANT (as an integer) x 10^scale
  const int64_t fraction = seen_point_ ? fraction_digits_ : implied_decimals;
  int64_t scale = exponent_ - fraction + dropped_digits_;

  // Common case: an integer below 2^24 and a power of ten up to 10^10 are
  // both exact floats, so one float multiplication or division rounds the
  // exact value correctly.
  if (kept_ <= 8 && scale >= -10 && scale <= 10) {
    uint32_t m = 0;
    for (size_t i = 0; i < kept_; ++i) m = m * 10 + static_cast<uint32_t>(significant_[i] - '0');
    if (m < (1u << 24)) {
      const float x = static_cast<float>(m);
      const float v = scale >= 0 ? x * kExactPowers[scale] : x / kExactPowers[-scale];
      return negative_ ? -v : v;
    }
  }

  char text[kKeptDigits + 32];
  size_t n = 0;
  for (size_t i = 0; i < kept_; ++i) text[n++] = significant_[i];
  if (sticky_) {  // stands for the dropped nonzero tail, below every kept digit
    text[n++] = '1';
    --scale;
  }
  // Decimal exponent of the leading digit decides the clear cases before
  // the conversion sees them: beyond 10^39 nothing is finite, below 10^-46
  // everything rounds to zero (half the smallest subnormal is 7.0e-46).
  const int64_t leading = scale + static_cast<int64_t>(n) - 1;
  if (leading > 39) return inf;
  if (leading < -47) return zero;

  text[n++] = 'e';
  n = static_cast<size_t>(std::to_chars(text + n, text + sizeof text, scale).ptr - text);
  float value = 0.0f;
  const auto result = std::from_chars(text, text + n, value);
  if (result.ec == std::errc::result_out_of_range) return leading >= 38 ? inf : zero;
  return negative_ ? -value : value;
}

bool DecimalNumber::to_int32(int32_t& out) const {
  if (kept_ > 10 || dropped_digits_ > 0) return false;
  int64_t magnitude = 0;
  for (size_t i = 0; i < kept_; ++i) magnitude = magnitude * 10 + (significant_[i] - '0');
  const int64_t value = negative_ ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace bdt
