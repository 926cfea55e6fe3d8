#include "input/number_text.h"

#include <limits>

#include "input/decimal_number.h"
#include "input/short_number.h"

namespace bdt {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool parse_special(std::string_view word, bool negative, float& out) {
  float value;
  if (equals_ignoring_case(word, "nan")) {
    value = std::numeric_limits<float>::quiet_NaN();
  } else if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity")) {
    value = std::numeric_limits<float>::infinity();
  } else {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace

bool parse_real_exact(std::string_view text, const RealForm& form, float& out) {
  DecimalNumber number;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.set_negative(text[i++] == '-');
  if (i < text.size() && !is_digit(text[i]) && text[i] != '.') {
    if (parse_special(text.substr(i), number.negative(), out)) return true;
  }

  bool mantissa_digits = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    number.add_digit(text[i]);
    mantissa_digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number.mark_point();
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      number.add_digit(text[i]);
      mantissa_digits = true;
    }
  }

  if (i < text.size()) {
    char c = text[i];
    bool exponent_sign_negative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        exponent_sign_negative = text[i++] == '-';
    } else if (c == '+' || c == '-') {
      exponent_sign_negative = c == '-';
      ++i;
    } else {
      return false;
    }
    if (i == text.size()) return false;  // exponent without digits
    int64_t exponent = 0;
    for (; i < text.size(); ++i) {
      if (!is_digit(text[i])) return false;
      exponent = accumulate_exponent(exponent, text[i]);
    }
    number.set_exponent(exponent_sign_negative ? -exponent : exponent);
  }

  if (!mantissa_digits && !form.bare_sign_is_zero) return false;
  out = number.to_float(form.implied_decimals);
  return true;
}

bool parse_int32_exact(std::string_view text, int32_t& out) {
  DecimalNumber number;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.set_negative(text[i++] == '-');
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
    number.add_digit(text[i]);
  }
  return number.to_int32(out);
}

bool parse_real(std::string_view text, const RealForm& form, float& out) {
  // Longer text is never a short number.
  constexpr size_t kShortText = 32;
  if (text.size() < kShortText) {
    char copy[kShortText + 8] = {};  // room for the scan's eight-byte reads
    text.copy(copy, text.size());
    copy[text.size()] = '\0';  // the scan's sentinel
    float value;
    if (scan_short_real(copy, form.implied_decimals, value) == copy + text.size()) {
      out = value;
      return true;
    }
  }
  return parse_real_exact(text, form, out);
}

bool parse_int32(std::string_view text, int32_t& out) {
  // A sign and ten digits always fit 64 bits; longer text (leading zeros)
  // takes the exact path.
  constexpr size_t kShortText = 11;
  if (text.empty() || text.size() > kShortText) return parse_int32_exact(text, out);
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i] - '0');
    if (digit > 9) return false;
    magnitude = magnitude * 10 + digit;
  }
  const int64_t value = text[0] == '-' ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace bdt
