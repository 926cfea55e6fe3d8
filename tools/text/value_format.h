// Text for one single-precision value: the shortest decimal that reads back
// to the same float, or its bit pattern in hex.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bdt::text {

// Longest text either function writes ("-1.17549435e-38" is 15 characters).
inline constexpr size_t kMaxValueChars = 24;

// Writes the value with bit pattern `bits` at `out` and returns the end.
// NaN of any sign or payload is "nan", infinities are "inf" and "-inf", so
// NumPy and pandas read the text back without conversion options.
char* format_decimal(char* out, uint32_t bits);

// Eight lower-case hex digits, e.g. "7fc00000".
char* format_hex(char* out, uint32_t bits);

}  // namespace bdt::text
