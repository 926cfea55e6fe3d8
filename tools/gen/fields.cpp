#include "tools/gen/fields.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace bdt::gen {

namespace {

void append_right_aligned(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width)
    throw std::logic_error("value too wide for its field: " + std::string(text));
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

float parse_float(std::string_view text) {
  float value = 0.0f;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
  for (std::size_t k = i + 2; k < i + 6; ++k) *p++ = s[k];
  int exponent = 0;
  const std::string_view exp_text = s.substr(i + 7);  // after "d.dddde"
  const char* first = exp_text.data() + (exp_text[0] == '+' ? 1 : 0);
  std::from_chars(first, exp_text.data() + exp_text.size(), exponent);
  exponent += 1;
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
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  append_right_aligned(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), width);
}

void append_int(std::string& out, long long value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void append_free_real(std::string& out, float value) {
  if (value == 0.0f) value = 0.0f;
  // Round to 6 significant digits first, then print the shortest text
  // that reads back as that number.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                           std::chars_format::general, 6);
  const float rounded = parse_float(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  res = std::to_chars(buf, buf + sizeof buf, rounded);
  for (char* p = buf; p != res.ptr; ++p)
    if (*p == 'e') *p = 'E';
  out.append(buf, res.ptr);
}

}  // namespace bdt::gen
