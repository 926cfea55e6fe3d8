// The number forms of both input layouts, parsed from text that holds one
// number and nothing else (blanks already removed or never part of it).
#pragma once

#include <cstdint>
#include <string_view>

#include "input/decimal_number.h"

namespace bdt {

struct RealForm {
  int implied_decimals = 0;        // fraction digits when the text has no point
  bool bare_sign_is_zero = false;  // "+", "-", ".", "E5": 0.0 instead of an error
};

// [sign] digits [. digits] [exponent], exponent = (E|D) [sign] digits or
// sign digits; or [sign] NaN / Inf / Infinity in any case.
bool parse_real(std::string_view text, const RealForm& form, float& out);

// [sign] digits, within 32 bits.
bool parse_int32(std::string_view text, int32_t& out);

// A number's text taken in pieces, as a reader meets it, however long,
// with a bounded state (DecimalNumber keeps what rounding needs); read in
// the forms of parse_real and parse_int32 once all of it is in.
class NumberText {
 public:
  void add(std::string_view piece) {
    for (const char c : piece) add(c);
  }
  void add(char c);
  bool empty() const { return part_ == Part::sign; }
  bool real(const RealForm& form, float& out) const;
  bool int32(int32_t& out) const;

 private:
  enum class Part : uint8_t {
    sign,           // nothing yet
    whole,          // after the sign, in the digits before a point
    fraction,       // after the point
    exponent_mark,  // after E, e, D or d
    exponent_sign,  // after the exponent's sign
    exponent,       // in the exponent's digits
    other,          // no number
  };
  static constexpr size_t kHead = 8;  // "infinity"

  DecimalNumber number_;
  Part part_ = Part::sign;
  bool mantissa_digits_ = false;
  bool exponent_negative_ = false;
  int64_t exponent_ = 0;
  uint64_t length_ = 0;    // bytes after the sign
  char head_[kHead] = {};  // the first of them: NaN, Inf, Infinity
};

// The same two readings on the exact any-length path alone, digit by digit
// through NumberText: what the two above fall back on when the short path
// (short_number.h) declines, and the reference it is tested against.
bool parse_real_exact(std::string_view text, const RealForm& form, float& out);
bool parse_int32_exact(std::string_view text, int32_t& out);

}  // namespace bdt
