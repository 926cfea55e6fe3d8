// The two loops that touch every word of every row: byte order conversion
// on the way to and from the file, and folding rows into column ranges.
// They live in one file compiled for vectorisation (see CMakeLists.txt).
#pragma once

#include <cstdint>

namespace bdt::hbook {

// out[i] = in[i] with its bytes reversed (host order <-> big-endian on a
// little-endian host; a plain copy on a big-endian one).
void copy_swapping_bytes(const uint32_t* in, uint32_t* out, uint32_t count);

// Folds `rows` rows of `columns` floats (given as bit patterns) into the
// ranges min[c], max[c], row by row as HBOOK does: strict comparisons, so
// NaN never moves a range and of -0 and +0 the first one seen stays.
void fold_column_ranges(const uint32_t* words, uint32_t rows, uint32_t columns, float* min,
                        float* max);

}  // namespace bdt::hbook
