#include "input/decimal_number.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace bdt {

void DecimalNumber::add_digit(char digit) {
  ++digit_count_;
  if (seen_point_) ++fraction_digits_;
  if (significant_.empty() && digit == '0') return;  // leading zero
  if (significant_.size() < kKeptDigits) {
    significant_.push_back(digit);
    return;
  }
  ++dropped_digits_;
  if (digit != '0') sticky_ = true;
}

float DecimalNumber::to_float(int implied_decimals) const {
  const float zero = negative_ ? -0.0f : 0.0f;
  if (significant_.empty()) return zero;
  const float inf = negative_ ? -std::numeric_limits<float>::infinity()
                              : std::numeric_limits<float>::infinity();

  // value = SIGNIFICANT (as an integer) x 10^scale
  const int64_t fraction = seen_point_ ? fraction_digits_ : implied_decimals;
  std::string text = significant_;
  int64_t scale = exponent_ - fraction + dropped_digits_;
  if (sticky_) {  // stands for the dropped nonzero tail, below every kept digit
    text.push_back('1');
    --scale;
  }
  // Decimal exponent of the leading digit decides the clear cases before
  // the conversion sees them: beyond 10^39 nothing is finite, below 10^-46
  // everything rounds to zero (half the smallest subnormal is 7.0e-46).
  const int64_t leading = scale + static_cast<int64_t>(text.size()) - 1;
  if (leading > 39) return inf;
  if (leading < -47) return zero;

  text.push_back('e');
  text += std::to_string(scale);
  float value = 0.0f;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) return leading >= 38 ? inf : zero;
  return negative_ ? -value : value;
}

bool DecimalNumber::to_int32(int32_t& out) const {
  if (significant_.size() > 10 || dropped_digits_ > 0) return false;
  int64_t magnitude = 0;
  for (char c : significant_) magnitude = magnitude * 10 + (c - '0');
  const int64_t value = negative_ ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace bdt
