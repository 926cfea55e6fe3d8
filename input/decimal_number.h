// Exact conversion of decimal number text to REAL and INTEGER.
//
// The scanners of both text layouts feed a number in pieces (sign, digits,
// point, exponent); the value is formed once from the exact decimal digits,
// so every REAL is the correctly rounded single-precision value of the text,
// with no intermediate double and no locale.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bdt {

class DecimalNumber {
 public:
  void set_negative(bool negative) { negative_ = negative; }
  void add_digit(char digit) {  // '0'..'9'
    if (seen_point_) ++fraction_digits_;
    if (kept_ == 0 && digit == '0') return;  // leading zero
    if (kept_ < kKeptDigits) {
      significant_[kept_++] = digit;
      return;
    }
    ++dropped_digits_;
    if (digit != '0') sticky_ = true;
  }
  void mark_point() { seen_point_ = true; }
  void set_exponent(int64_t e) { exponent_ = e; }

  bool negative() const { return negative_; }

  // The value, with `implied_decimals` fraction digits when the text has no
  // point. Overflow gives +-Infinity; underflow the correctly rounded
  // subnormal or a signed zero.
  float to_float(int implied_decimals) const;

  // The digits as a 32-bit signed integer; false if it does not fit.
  bool to_int32(int32_t& out) const;

 private:
  // Far more digits than correct rounding of a float can need; digits
  // beyond them only matter as "something nonzero follows" (sticky).
  static constexpr size_t kKeptDigits = 160;

  bool negative_ = false;
  bool seen_point_ = false;
  bool sticky_ = false;          // a nonzero digit was dropped
  int64_t fraction_digits_ = 0;  // digits seen after the point
  int64_t dropped_digits_ = 0;   // significant digits beyond kKeptDigits
  int64_t exponent_ = 0;
  size_t kept_ = 0;
  char significant_[kKeptDigits];  // digits from the first nonzero one
};

// Exponent digits accumulate with saturation: an exponent this large can
// only mean overflow or underflow, and digit counts never come close to it.
inline int64_t accumulate_exponent(int64_t e, char digit) {
  constexpr int64_t kLimit = 1'000'000'000;
  e = e * 10 + (digit - '0');
  return e > kLimit ? kLimit : e;
}

}  // namespace bdt
