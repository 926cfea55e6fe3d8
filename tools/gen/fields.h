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

}  // namespace bdt::gen
