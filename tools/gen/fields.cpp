/*
 * Turns numbers into text for the generated files and, where memory must agree with the text,
 * parses that text back into a float. Each as_written function shares its formatter with the
 * matching append function, so the two cannot drift apart. The append functions only add to the
 * end of the caller's string. Formatted text is passed around as views into a caller's local
 * buffer, so it has to be appended or parsed before that buffer is reused.
 */
#include "tools/gen/fields.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace bdt::gen {

namespace {

// Throws on text that is too wide, because cutting it or widening the field would break a reader
// that counts columns.
void append_right_aligned(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width)
    throw std::logic_error("value too wide for its field: " + std::string(text));
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

float parse_float(std::string_view text) {
  float value = 0.0f;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // ec catches text that is no number or is out of range; the ptr test catches trailing
  // characters, so "1.5x" also throws.
  if (ec != std::errc() || ptr != text.data() + text.size())
    throw std::logic_error("cannot read back " + std::string(text));
  return value;
}

// Writes value as 0.ddddd with a decimal exponent into buf; returns length.
int format_e12_5(char* buf, double value) {
  char* p = buf;
  if (value == 0.0) {  // also folds -0.0, which would print a minus sign
    const std::string_view zero = "0.00000E+00";
    for (char c : zero) *p++ = c;
    return static_cast<int>(p - buf);
  }
  // d.dddde±xx from to_chars, moved one place: 0.ddddd, exponent + 1.
  char sci[32];
  const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 4);
  const std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));
  std::size_t i = 0;
  if (s[0] == '-') {
    *p++ = '-';
    i = 1;
  }
  *p++ = '0';
  *p++ = '.';
  *p++ = s[i];
  // Skips the point and copies four digits: 12.5 arrives as "1.2500e+01" and leaves as
  // "0.12500E+02".
  for (std::size_t k = i + 2; k < i + 6; ++k) *p++ = s[k];
  int exponent = 0;
  const std::string_view exp_text = s.substr(i + 7);  // after "d.dddde"
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
  const char* first = exp_text.data() + (exp_text[0] == '+' ? 1 : 0);
  std::from_chars(first, exp_text.data() + exp_text.size(), exponent);
  exponent += 1;
  // The exponent has two digits. 1e99 becomes 0.1 with exponent 100 and is refused. The longest
  // text, such as "-0.12345E-67", is 12 characters and fills the field exactly.
  if (exponent > 99 || exponent < -99) throw std::logic_error("exponent out of the E12.5 range");
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *p++ = static_cast<char>('0' + magnitude / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return static_cast<int>(p - buf);
}

}  // namespace

void append_e12_5(std::string& out, double value) {
  char buf[16];
  const int n = format_e12_5(buf, value);
  append_right_aligned(out, std::string_view(buf, static_cast<std::size_t>(n)), 12);
}

float as_written_e12_5(double value) {
  char buf[16];
  const int n = format_e12_5(buf, value);
  return parse_float(std::string_view(buf, static_cast<std::size_t>(n)));
}

namespace {
std::string_view format_fixed(char* buf, std::size_t size, double value, int decimals) {
  if (value == 0.0) value = 0.0;  // no "-0.00"
  const auto res = std::to_chars(buf, buf + size, value, std::chars_format::fixed, decimals);
  return std::string_view(buf, static_cast<std::size_t>(res.ptr - buf));
}
}  // namespace

void append_fixed(std::string& out, double value, int width, int decimals) {
  char buf[64];
  append_right_aligned(out, format_fixed(buf, sizeof buf, value, decimals), width);
}

float as_written_fixed(double value, int decimals) {
  char buf[64];
  return parse_float(format_fixed(buf, sizeof buf, value, decimals));
}

void append_int(std::string& out, long long value, int width) {
  // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
  // room.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  append_right_aligned(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), width);
}

void append_int(std::string& out, long long value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

namespace {

// The float nearest to `value` rounded to 6 significant digits.
float rounded_to_6_digits(float value) {
  if (value == 0.0f) return 0.0f;  // no "-0"
  char buf[32];
  // 1234567 becomes "1.23457e+06" and is read back as 1234570.
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                 std::chars_format::general, 6);
  return parse_float(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

}  // namespace

void append_free_real(std::string& out, float value) {
  // Round to 6 significant digits first, then print the shortest text
  // that reads back as that number.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, rounded_to_6_digits(value));
  for (char* p = buf; p != res.ptr; ++p)
    if (*p == 'e') *p = 'E';
  out.append(buf, res.ptr);
}

namespace {

using Text = std::string_view;

// The view points into buf and is valid only until buf is written again.
Text chars(char* buf, std::to_chars_result res) {
  return Text(buf, static_cast<std::size_t>(res.ptr - buf));
}

// Fortran 1PE11.4's number: d.ddddE+xx.
Text fortran_e(char* buf, float v) {
  // Needs at least 32 characters in buf. The exponent letter stays a small e here;
  // append_event_values changes it afterwards.
  return chars(buf, std::to_chars(buf, buf + 32, v, std::chars_format::scientific, 4));
}

// gfortran's list-directed REAL(4) item: 9 significant digits, in fixed form
// for 0.1 <= |v| < 1e9 (after rounding) with four blanks where an exponent
// would stand, else in exponent form; the number right-aligned in 16 columns
// after one blank.
void append_list_directed(std::string& out, float v, char* buf) {
  // Formatted in exponent form first, because the exponent after rounding to 9 digits decides
  // which form is used.
  Text number = chars(buf, std::to_chars(buf, buf + 32, v, std::chars_format::scientific, 8));
  int exponent = 0;
  const std::size_t e = number.find('e');
  std::from_chars(number.data() + e + (number[e + 1] == '+' ? 2 : 1), number.data() + number.size(),
                  exponent);
  bool fixed = v == 0.0f || (exponent >= -1 && exponent <= 8);
  if (fixed) {
    // Keeps 9 significant digits: 1234.5 has exponent 3 and gets 5 decimals, "1234.50000"; 0.5 has
    // exponent -1 and gets 9.
    const int decimals = v == 0.0f ? 8 : 8 - exponent;
    number = chars(buf, std::to_chars(buf, buf + 32, v, std::chars_format::fixed, decimals));
    if (decimals == 0) {  // "123456792."
      buf[number.size()] = '.';
      number = Text(buf, number.size() + 1);
    }
  }
  out += ' ';
  // Both forms fill 17 columns: 1 + 12 + 4 trailing blanks when fixed, 1 + 16 with an exponent.
  // The longest fixed text, such as "-0.100000001", just fits the 12.
  const std::size_t width = fixed ? 12 : 16;
  out.append(width > number.size() ? width - number.size() : 0, ' ');
  out.append(number);
  if (fixed) out.append(4, ' ');
}

}  // namespace

void append_event_values(std::string& out, const float* values, int count,
                         const NumberStyle& style) {
  for (int i = 0; i < count; ++i) {
    const float v = rounded_to_6_digits(values[i]);
    // Marks where this value's text begins, so the sign and letter edits below cannot touch
    // earlier values.
    const std::size_t start = out.size();
    // The longest fixed text of a float is 45 characters: a sign, 39 digits, a point and 4
    // decimals.
    char buf[48];
    switch (style.form) {
      case NumberForm::shortest:
        if (i > 0) out += ' ';
        append_free_real(out, v);
        break;
      case NumberForm::e:
        out += ' ';
        append_right_aligned(out, fortran_e(buf, v), 11);
        break;
      case NumberForm::list: append_list_directed(out, v, buf); break;
      case NumberForm::g9:
      case NumberForm::g6:
        if (i > 0) out += ' ';
        out.append(chars(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general,
                                            style.form == NumberForm::g9 ? 9 : 6)));
        break;
      case NumberForm::f: {
        // Ten characters would fit but are refused: -1234.5 gives "-1234.5000" and throws, while
        // 1234.5 gives nine and passes unless a plus sign is wanted. This also guarantees the
        // blank that the plus sign overwrites below.
        const Text number =
            chars(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4));
        // A field the number fills would run into the one before it.
        if (number.size() + (style.plus_sign && v >= 0.0f) >= 10)
          throw std::logic_error("value too wide for F10.4: " + std::string(number));
        append_right_aligned(out, number, 10);
        break;
      }
    }
    // Negative zero was already folded to zero by the rounding, so a zero gets a plus sign too.
    if (style.plus_sign && !std::signbit(v)) {
      // Padded forms give the sign a blank of the field's padding, the
      // others grow by it.
      const std::size_t digits = out.find_first_not_of(' ', start);
      const bool padded = style.form == NumberForm::e || style.form == NumberForm::list ||
                          style.form == NumberForm::f;
      if (padded)
        out[digits - 1] = '+';
      else
        out.insert(digits, 1, '+');
    }
    // Fortran writes E, C e: to_chars gives e.
    const bool fortran = style.form == NumberForm::e || style.form == NumberForm::list;
    const char letter = style.exponent_letter != 0 ? style.exponent_letter : fortran ? 'E' : 0;
    if (letter != 0) {
      // Text in fixed form holds no exponent letter; the search then finds nothing and the text
      // stays as it is.
      const std::size_t at = out.find_first_of("eE", start);
      if (at != std::string::npos) out[at] = letter;
    }
  }
}

}  // namespace bdt::gen
