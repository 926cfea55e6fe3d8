#include "input/number_text.h"

#include <limits>

#include "input/decimal_number.h"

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

bool parse_real(std::string_view text, const RealForm& form, float& out) {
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
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_sign_negative = text[i++] == '-';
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

bool parse_int32(std::string_view text, int32_t& out) {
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

}  // namespace bdt
