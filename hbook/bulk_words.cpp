#include "hbook/bulk_words.h"

#include <bit>
#include <cstring>

#include "format/big_endian.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bdt::hbook {

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight words per step: AVX2 reverses the bytes of 32 in one shuffle.
__attribute__((target("avx2"))) uint32_t swap_avx2(const uint32_t* in, uint32_t* out,
                                                   uint32_t count) {
  const __m256i reverse = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3,
                                           2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(x, reverse));
  }
  return i;
}
bool have_avx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#else
uint32_t swap_avx2(const uint32_t*, uint32_t*, uint32_t) { return 0; }
bool have_avx2() { return false; }
#endif

}  // namespace

void copy_swapping_bytes(const uint32_t* in, uint32_t* out, uint32_t count) {
  uint32_t i = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (have_avx2()) i = swap_avx2(in, out, count);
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
  for (; i < count; ++i) out[i] = format::to_disk_order(in[i]);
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

#if defined(__GNUC__)
// Six columns, two rows (12 floats, three vectors of four) per step:
// lanes a = row 2i columns 0-3, b = row 2i columns 4,5 and row 2i+1
// columns 0,1, c = row 2i+1 columns 2-5. Every column then sits in two
// lanes, each seeing every other row in order, and the two lanes are
// combined at the end. The values two lanes can disagree on are a strict
// minimum (or maximum) and a larger one, except -0 against +0: which came
// first is lost, so such a column is redone row by row.
void fold6(const uint32_t* words, uint32_t rows, float* min, float* max) {
  typedef float Floats4 __attribute__((vector_size(16)));
  const Floats4 lo0 = {min[0], min[1], min[2], min[3]}, hi0 = {max[0], max[1], max[2], max[3]};
  const Floats4 lo1 = {min[4], min[5], min[0], min[1]}, hi1 = {max[4], max[5], max[0], max[1]};
  const Floats4 lo2 = {min[2], min[3], min[4], min[5]}, hi2 = {max[2], max[3], max[4], max[5]};
  Floats4 la = lo0, lb = lo1, lc = lo2, ha = hi0, hb = hi1, hc = hi2;
  const uint32_t pairs = rows / 2;
  for (uint32_t i = 0; i < pairs; ++i) {
    Floats4 a, b, c;
    std::memcpy(&a, words + 12 * i, 16);
    std::memcpy(&b, words + 12 * i + 4, 16);
    std::memcpy(&c, words + 12 * i + 8, 16);
    la = a < la ? a : la;
    lb = b < lb ? b : lb;
    lc = c < lc ? c : lc;
    ha = a > ha ? a : ha;
    hb = b > hb ? b : hb;
    hc = c > hc ? c : hc;
  }
  // Column k: even rows in lane (vector e, index ie), odd rows in (o, io).
  const float even_lo[6] = {la[0], la[1], la[2], la[3], lb[0], lb[1]};
  const float odd_lo[6] = {lb[2], lb[3], lc[0], lc[1], lc[2], lc[3]};
  const float even_hi[6] = {ha[0], ha[1], ha[2], ha[3], hb[0], hb[1]};
  const float odd_hi[6] = {hb[2], hb[3], hc[0], hc[1], hc[2], hc[3]};
  for (uint32_t k = 0; k < 6; ++k) {
    const bool lo_tie = even_lo[k] == odd_lo[k] &&
                        std::bit_cast<uint32_t>(even_lo[k]) != std::bit_cast<uint32_t>(odd_lo[k]);
    const bool hi_tie = even_hi[k] == odd_hi[k] &&
                        std::bit_cast<uint32_t>(even_hi[k]) != std::bit_cast<uint32_t>(odd_hi[k]);
    if (lo_tie || hi_tie) {
      for (uint32_t r = 0; r < 2 * pairs; ++r) {
        const float x = std::bit_cast<float>(words[6 * r + k]);
        min[k] = x < min[k] ? x : min[k];
        max[k] = x > max[k] ? x : max[k];
      }
      continue;
    }
    min[k] = odd_lo[k] < even_lo[k] ? odd_lo[k] : even_lo[k];
    max[k] = odd_hi[k] > even_hi[k] ? odd_hi[k] : even_hi[k];
  }
  if (rows % 2 != 0) fold<6>(words + 12 * pairs, 1, min, max);
}
#endif

}  // namespace

void fold_column_ranges(const uint32_t* words, uint32_t rows, uint32_t columns, float* min,
                        float* max) {
  switch (columns) {
    case 4: return fold<4>(words, rows, min, max);
#if defined(__GNUC__)
    case 6: return fold6(words, rows, min, max);
#else
    case 6: return fold<6>(words, rows, min, max);
#endif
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

}  // namespace bdt::hbook
