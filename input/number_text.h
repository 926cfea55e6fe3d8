// The number forms of both input layouts, parsed from text that holds one
// number and nothing else (blanks already removed or never part of it).
#pragma once

#include <cstdint>
#include <string_view>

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

// The same two readings on the exact any-length path alone, digit by digit
// through DecimalNumber: what the two above fall back on when the short
// path (short_number.h) declines, and the reference it is tested against.
bool parse_real_exact(std::string_view text, const RealForm& form, float& out);
bool parse_int32_exact(std::string_view text, int32_t& out);

}  // namespace bdt
