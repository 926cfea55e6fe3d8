/*
 * Turns integers and floats into fixed-width columns of text and sends finished lines to standard
 * output. The two put functions format into a caller's buffer without a terminating zero, so the
 * returned end pointer is what bounds the text; the string functions and ReportLine wrap them with
 * a local array of exactly one column. Printing ignores write errors, so report_delivered has to
 * be called after the last line to learn whether the text got out.
 */
#include "output/report_line.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace bdt {
namespace {

constexpr size_t kIntegerWidth = 12;
constexpr size_t kRealWidth = 17;
constexpr size_t kFixedTrailer = 4;  // blanks after a fixed-form real

// Writes `text` right-aligned in `width` columns at `out` (text no longer
// than width); returns the end.
char* put_right_aligned(char* out, std::string_view text, size_t width) {
  const size_t pad = width - text.size();
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text.data(), text.size());
  return out + width;
}

}  // namespace

char* put_integer(char* out, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so a column of 12 starts with at least
  // one blank.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return put_right_aligned(out, std::string_view(digits, static_cast<size_t>(end - digits)),
                           kIntegerWidth);
}

char* put_real(char* out, float value) {
  if (std::isnan(value)) return put_right_aligned(out, "NaN", kRealWidth);
  if (std::isinf(value))
    return put_right_aligned(out, value < 0 ? "-Infinity" : "Infinity", kRealWidth);

  // 9 significant digits, correctly rounded (ties to even) from the exact
  // binary value: [-]d.ddddddddde[+-]XX.
  char sci[32];
  const char* sci_end = std::to_chars(sci, sci + sizeof sci, static_cast<double>(value),
                                      std::chars_format::scientific, 8)
                            .ptr;
  const bool negative = sci[0] == '-';
  const char* mantissa = sci + (negative ? 1 : 0);  // d.dddddddd
  // The mantissa is 10 characters long, so e points at the exponent letter, e[1] is its sign and
  // its digits start at e + 2: 1.50000000e-07 gives magnitude 7 and exponent -7.
  const char* e = mantissa + 10;
  int magnitude = 0;
  for (const char* d = e + 2; d < sci_end; ++d) magnitude = magnitude * 10 + (*d - '0');
  const int exponent = e[1] == '-' ? -magnitude : magnitude;

  char text[24];
  char* t = text;
  if (negative) *t++ = '-';
  if (value == 0.0f || (exponent >= -1 && exponent <= 8)) {
    // Negative zero compares equal to zero and already has its minus sign, so it comes out as
    // -0.00000000.
    if (value == 0.0f) {
      std::memcpy(t, "0.00000000", 10);
      t += 10;
    } else if (exponent == -1) {
      *t++ = '0';
      *t++ = '.';
      *t++ = mantissa[0];
      std::memcpy(t, mantissa + 2, 8);
      t += 8;
    } else {  // the point after digit exponent + 1
      *t++ = mantissa[0];
      // For 123.456 the digits arrive as 1.23456001e+02: after the 1 come 23, the point and
      // 456001, giving 123.456001. At exponent 8 nothing follows the point.
      std::memcpy(t, mantissa + 2, static_cast<size_t>(exponent));
      t += exponent;
      *t++ = '.';
      std::memcpy(t, mantissa + 2 + exponent, static_cast<size_t>(8 - exponent));
      t += 8 - exponent;
    }
    out = put_right_aligned(out, std::string_view(text, static_cast<size_t>(t - text)),
                            kRealWidth - kFixedTrailer);
    std::memset(out, ' ', kFixedTrailer);
    return out + kFixedTrailer;
  }

  std::memcpy(t, mantissa, 10);
  t += 10;
  *t++ = 'E';
  *t++ = exponent < 0 ? '-' : '+';
  // to_chars writes no leading zero, so 9 becomes 09; a float's decimal exponent never needs more
  // than two digits.
  if (magnitude < 10) *t++ = '0';
  t = std::to_chars(t, text + sizeof text, magnitude).ptr;
  return put_right_aligned(out, std::string_view(text, static_cast<size_t>(t - text)), kRealWidth);
}

std::string format_integer(int32_t value) {
  char text[kIntegerWidth];
  return std::string(text, put_integer(text, value));
}

std::string format_real(float value) {
  char text[kRealWidth];
  return std::string(text, put_real(text, value));
}

ReportLine& ReportLine::integer(int32_t value) {
  char text[kIntegerWidth];
  text_.append(text, put_integer(text, value));
  return *this;
}

ReportLine& ReportLine::real(float value) {
  char text[kRealWidth];
  text_.append(text, put_real(text, value));
  return *this;
}

void ReportLine::print() const {
  std::fwrite(text_.data(), 1, text_.size(), stdout);
  std::fputc('\n', stdout);
}

bool report_delivered() {
  static bool said = false;
  // Cleared because the flush can succeed while the stream still carries the error flag of an
  // earlier write; the message then says "write error" instead of quoting an unrelated errno.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  const int error = errno;
  if (!said)
    std::fprintf(stderr, "bdteval: cannot write the report to standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
  said = true;
  return false;
}

}  // namespace bdt
