/*
 * Converts the text of reals and 32-bit integers, with a quick route for short text and an exact
 * one for the rest. The exact route feeds characters one at a time to a small state machine, which
 * lets an item arrive in pieces; the final conversion then judges whether the state reached makes
 * a number. The quick routes hand over to it whatever they do not settle themselves.
 */
#include "input/number_text.h"

#include <limits>

#include "input/short_number.h"

namespace bdt {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The second argument must already be in lower case; only the first is folded.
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

// Each character moves part_ forward and never back: sign, whole, fraction, exponent, or other
// once the text can no longer be a number.
void NumberText::add(char c) {
  const bool digit = is_digit(c);
  const bool sign = c == '+' || c == '-';
  const char lower = static_cast<char>(c | 0x20);
  const bool letter = lower == 'e' || lower == 'd';
  // Only the first character can be the leading sign. It is neither stored in head_ nor counted,
  // so "-inf" leaves "inf" there to compare.
  if (part_ == Part::sign) {
    part_ = Part::whole;
    if (sign) {
      number_.set_negative(c == '-');
      return;
    }
  }
  // The length counts on after head_ is full, which lets real() see that a long word was cut and
  // must not be compared.
  if (length_ < kHead) head_[length_] = c;
  ++length_;
  switch (part_) {
    case Part::sign:
    case Part::whole:
    case Part::fraction:
      if (digit) {
        number_.add_digit(c);
        mantissa_digits_ = true;
      } else if (c == '.' && part_ == Part::whole) {
        number_.mark_point();
        part_ = Part::fraction;
      } else if (letter) {
        part_ = Part::exponent_mark;
      } else if (sign) {  // a sign alone starts the exponent
        // For example, 1.5-3 has mantissa 1.5 and exponent -3, as 1.5E-3 has.
        exponent_negative_ = c == '-';
        part_ = Part::exponent_sign;
      } else {
        part_ = Part::other;
      }
      return;
    case Part::exponent_mark:
      if (sign) {
        exponent_negative_ = c == '-';
        part_ = Part::exponent_sign;
        return;
      }
      // No sign after the letter: the character must then be the exponent's first digit, as in
      // 1E5.
      [[fallthrough]];
    case Part::exponent_sign:
    case Part::exponent:
      if (digit) {
        exponent_ = accumulate_exponent(exponent_, c);
        part_ = Part::exponent;
      } else {
        part_ = Part::other;
      }
      return;
    case Part::other: return;
  }
}

bool NumberText::real(const RealForm& form, float& out) const {
  // NaN, Inf, Infinity after the sign, where no digit or point begins it.
  if (length_ > 0 && length_ <= kHead && !is_digit(head_[0]) && head_[0] != '.' &&
      parse_special(std::string_view(head_, length_), number_.negative(), out))
    return true;
  if (part_ == Part::other || part_ == Part::exponent_mark || part_ == Part::exponent_sign)
    return false;  // no number, or an exponent without digits
  // Reached by empty text, a sign or a point alone, and an exponent with no digits before it.
  if (!mantissa_digits_ && !form.bare_sign_is_zero) return false;
  // The exponent is set on a copy, so the accumulated number stays as it was and the call can be
  // repeated.
  DecimalNumber number = number_;
  number.set_exponent(exponent_negative_ ? -exponent_ : exponent_);
  out = number.to_float(form.implied_decimals);
  return true;
}

// A point or an exponent moves part_ past whole, so "12." and "1E2" are refused as integers.
bool NumberText::int32(int32_t& out) const {
  return part_ == Part::whole && mantissa_digits_ && number_.to_int32(out);
}

bool parse_real_exact(std::string_view text, const RealForm& form, float& out) {
  NumberText number;
  number.add(text);
  return number.real(form, out);
}

bool parse_int32_exact(std::string_view text, int32_t& out) {
  NumberText number;
  number.add(text);
  return number.int32(out);
}

bool parse_real(std::string_view text, const RealForm& form, float& out) {
  // Longer text is never a short number.
  constexpr size_t kShortText = 32;
  if (text.size() < kShortText) {
    char copy[kShortText + 8] = {};  // room for the scan's eight-byte reads
    text.copy(copy, text.size());
    copy[text.size()] = '\0';  // the scan's sentinel
    float value;
    // The quick result counts only if the scan stopped exactly at the end of the text; otherwise
    // the exact parser decides.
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
  // A sign without digits is no integer.
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    // The cast turns characters below '0' into large values, a comma into 252, so one comparison
    // rejects both sides of the digit range.
    const unsigned digit = static_cast<unsigned char>(text[i] - '0');
    if (digit > 9) return false;
    magnitude = magnitude * 10 + digit;
  }
  // The sign is applied in 64 bits, so -2147483648 is accepted while 2147483648 is refused.
  const int64_t value = text[0] == '-' ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace bdt
