#include "output/report_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bdt {
namespace {

constexpr size_t kIntegerWidth = 12;
constexpr size_t kRealWidth = 17;
constexpr size_t kFixedTrailer = 4;  // blanks after a fixed-form real

std::string right_aligned(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

}  // namespace

std::string format_integer(int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return right_aligned(std::string_view(digits, static_cast<size_t>(end - digits)), kIntegerWidth);
}

std::string format_real(float value) {
  if (std::isnan(value)) return right_aligned("NaN", kRealWidth);
  if (std::isinf(value)) return right_aligned(value < 0 ? "-Infinity" : "Infinity", kRealWidth);

  // 9 significant digits, correctly rounded (ties to even) from the exact
  // binary value: d.dddddddde+XX.
  char sci[32];
  const auto end = std::to_chars(sci, sci + sizeof sci, static_cast<double>(value),
                                 std::chars_format::scientific, 8)
                       .ptr;
  const std::string_view text(sci, static_cast<size_t>(end - sci));
  const size_t e_pos = text.find('e');
  const bool negative = text[0] == '-';
  const std::string_view mantissa = text.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0));
  const int exponent = std::atoi(std::string(text.substr(e_pos + 1)).c_str());

  std::string digits;  // the 9 significant digits
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);

  if (value == 0.0f || (exponent >= -1 && exponent <= 8)) {
    std::string fixed = negative ? "-" : "";
    if (value == 0.0f) {
      fixed += "0.00000000";
    } else if (exponent == -1) {
      fixed += "0." + digits;
    } else {
      const size_t whole = static_cast<size_t>(exponent) + 1;
      fixed += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return right_aligned(fixed, kRealWidth - kFixedTrailer) + std::string(kFixedTrailer, ' ');
  }

  std::string sci_form = negative ? "-" : "";
  sci_form += std::string(mantissa) + "E";
  sci_form += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) sci_form += '0';
  sci_form += std::to_string(magnitude);
  return right_aligned(sci_form, kRealWidth);
}

void ReportLine::print() const {
  std::fwrite(text_.data(), 1, text_.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace bdt
