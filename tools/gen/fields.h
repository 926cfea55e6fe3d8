#pragma once
// Text forms of the numbers the generator writes. All go through
// std::to_chars, so the output is ASCII and independent of the locale.

#include <string>

namespace bdt::gen {

// " 0.ddddd E±ee" form, 12 columns, right-aligned: 5 significant digits.
// |value| must lie within 1e-99 .. 1e99 or be zero.
void append_e12_5(std::string& out, double value);

// The single-precision value a reader gets back from append_e12_5's text.
// Models keep these, so that the cuts and purities the generator reasons
// with are exactly the ones in the file.
float as_written_e12_5(double value);

// Fixed-point with a decimal point, right-aligned in width columns.
void append_fixed(std::string& out, double value, int width, int decimals);

// The value a reader gets back from append_fixed's text.
float as_written_fixed(double value, int decimals);

// Decimal integer right-aligned in width columns.
void append_int(std::string& out, long long value, int width);

// Decimal integer, no padding.
void append_int(std::string& out, long long value);

// Free-format real: at most 6 significant digits, shortest form, upper-case
// exponent letter (the only one event readers must accept).
void append_free_real(std::string& out, float value);

// The ways other programs write an event file's values, for test.dat:
//   shortest  append_free_real, single blanks between (bdtgen's own)
//   e         Fortran (52(1X,1PE11.4)): "  2.5296E+00 -2.5296E+00"
//   list      gfortran list-directed REAL output, 17 columns a value:
//             "   2.52959991    " (exponent form outside 0.1 .. 1e9)
//   g9        C "%.9g", single blanks: "2.52959991" (round-trip digits)
//   g6        C "%.6g", single blanks: "2.5296"
//   f         Fortran (52F10.4): "    2.5296   -2.5296"
enum class NumberForm { shortest, e, list, g9, g6, f };

struct NumberStyle {
  NumberForm form = NumberForm::shortest;
  char exponent_letter = 0;  // E, e, D or d in place of the form's own; 0 keeps it
  bool plus_sign = false;    // a '+' before values that are not negative
};

// One event's values, each first rounded to 6 significant digits (the
// sample's precision), in `style`, without the line feed.
void append_event_values(std::string& out, const float* values, int count,
                         const NumberStyle& style);

}  // namespace bdt::gen
