// Sorting one scan's rank keys: a least-significant-digit radix sort, four
// passes of one byte, a pass skipped when every key has the same byte there.
// A scan of 110,000 scores sorts in well under a millisecond, so a file of a
// hundred scans costs less to sort than to read.
#pragma once

#include <cstdint>
#include <vector>

namespace bdt::summary {

// Sorts `keys` ascending; `scratch` is working space, resized as needed and
// kept by the caller so that no scan allocates once the first has.
void sort_keys(std::vector<uint32_t>& keys, std::vector<uint32_t>& scratch);

// The positions of `keys` in ascending key order (a stable argsort, by the
// same radix passes).
std::vector<uint32_t> sorted_order(const std::vector<uint32_t>& keys);

}  // namespace bdt::summary
