#include "hbook/bulk_words.h"

#include <bit>
#include <cstring>

#include "hbook/big_endian.h"

namespace hbook {

void copy_swapping_bytes(const uint32_t* in, uint32_t* out, uint32_t count) {
  uint32_t i = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Four words at a time with shifts and masks: baseline x86-64 has no
  // byte shuffle, so the compiler will not vectorise bswap by itself.
  typedef uint32_t Words4 __attribute__((vector_size(16)));
  for (; i + 4 <= count; i += 4) {
    Words4 x;
    std::memcpy(&x, in + i, sizeof x);
    x = (x << 24) | ((x & 0xFF00) << 8) | ((x >> 8) & 0xFF00) | (x >> 24);
    std::memcpy(out + i, &x, sizeof x);
  }
#endif
  for (; i < count; ++i) out[i] = to_disk_order(in[i]);
}

namespace {

// The conditional expressions are exactly MINSS/MAXSS (and MINPS/MAXPS):
// "x < m ? x : m" keeps m for a NaN x and for an equal x, so vectorising
// them changes no result.
template <uint32_t Columns>
void fold(const uint32_t* words, uint32_t rows, float* min, float* max) {
  float lo[Columns], hi[Columns];
  for (uint32_t c = 0; c < Columns; ++c) {
    lo[c] = min[c];
    hi[c] = max[c];
  }
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < Columns; ++c) {
      const float x = std::bit_cast<float>(words[r * Columns + c]);
      lo[c] = x < lo[c] ? x : lo[c];
      hi[c] = x > hi[c] ? x : hi[c];
    }
  }
  for (uint32_t c = 0; c < Columns; ++c) {
    min[c] = lo[c];
    max[c] = hi[c];
  }
}

}  // namespace

void fold_column_ranges(const uint32_t* words, uint32_t rows, uint32_t columns, float* min,
                        float* max) {
  switch (columns) {
    case 4: return fold<4>(words, rows, min, max);
    case 6: return fold<6>(words, rows, min, max);
    default:
      for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
          const float x = std::bit_cast<float>(words[r * columns + c]);
          min[c] = x < min[c] ? x : min[c];
          max[c] = x > max[c] ? x : max[c];
        }
      }
  }
}

}  // namespace hbook
