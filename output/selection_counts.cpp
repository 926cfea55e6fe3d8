#include "output/selection_counts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bdt {
namespace {

// Radix sort on keys whose unsigned order is the order of the float values:
// flip all bits of a negative number, only the sign bit of a positive one.
uint32_t key_of(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

float value_of(uint32_t key) {
  const uint32_t bits = key & 0x80000000u ? key & 0x7fffffffu : ~key;
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

constexpr int kPasses = 3;
constexpr int kDigitBits[kPasses] = {11, 11, 10};
constexpr int kDigitShift[kPasses] = {0, 11, 22};
constexpr int kBuckets = 1 << 11;

// Working keys of the sort, fixed like the rest of the state.
uint32_t keys[kMaxEvents];
uint32_t spare[kMaxEvents];
int32_t histogram[kPasses][kBuckets];
int32_t reached[kMaxLadder + 2];  // scores by their bucket on the threshold ladder

uint32_t digit(uint32_t key, int pass) {
  return (key >> kDigitShift[pass]) & ((1u << kDigitBits[pass]) - 1);
}

}  // namespace

void sort_scores(const float* score, int32_t count, SortedScores& out) {
  std::memset(histogram, 0, sizeof histogram);
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (std::isnan(score[i])) continue;
    const uint32_t key = key_of(score[i]);
    keys[n++] = key;
    for (int pass = 0; pass < kPasses; ++pass) ++histogram[pass][digit(key, pass)];
  }

  uint32_t* from = keys;
  uint32_t* to = spare;
  for (int pass = 0; pass < kPasses; ++pass) {
    int32_t* h = histogram[pass];
    if (n == 0 || h[digit(from[0], pass)] == n) continue;  // one digit value: nothing moves
    int32_t offset = 0;
    for (int b = 0; b < kBuckets; ++b) {
      const int32_t size = h[b];
      h[b] = offset;
      offset += size;
    }
    for (int32_t i = 0; i < n; ++i) to[h[digit(from[i], pass)]++] = from[i];
    uint32_t* done = to;
    to = from;
    from = done;
  }

  out.size = n;
  for (int32_t i = 0; i < n; ++i) out.value[i] = value_of(from[i]);
}

int32_t count_at_least(const SortedScores& sorted, double threshold) {
  if (std::isnan(threshold)) return 0;
  // Branch-free lower bound: `below` scores are known to be < threshold and
  // the answer lies in [below, below + n].
  const float* v = sorted.value;
  int32_t below = 0;
  int32_t n = sorted.size;
  while (n > 1) {
    const int32_t half = n / 2;
    below = static_cast<double>(v[below + half - 1]) < threshold ? below + half : below;
    n -= half;
  }
  if (n == 1 && static_cast<double>(v[below]) < threshold) ++below;
  return sorted.size - below;
}

bool fits_ladder(int64_t thresholds, float factor) {
  return thresholds >= 1 && thresholds <= kMaxLadder && std::isfinite(factor) && factor != 0.0f;
}

// Each score is counted in reached[] by its bucket on the ladder of t
// thresholds j f: rising (f > 0), the number k + 1 of thresholds it reaches,
// k the largest j with j f <= s (-1 when s is below 0); falling (f < 0), the
// first threshold m it reaches, the smallest j with j f <= s (t: none). A
// NaN score goes to bucket t + 1, which no threshold reads.
//
// j f is exact in double for j below 2^24. The quotient s / f, formed with
// the reciprocal, is off by a few units in its 53rd bit, while a float score
// either equals some j f or lies at least 2^-24 f away from all of them: the
// guess crosses a whole number only where the quotient is one. Truncated,
// it lands one below the answer there, and (rising) one above it for a
// score just below 0; one step each way, checked against the exact
// products, settles it. No branches: whether a score lands above or below a
// threshold is a coin toss from one score to the next.
namespace {

void rising_portable(const float* score, int32_t count, int32_t t, double f, double inverse) {
  const double top = t - 1;
  for (int32_t i = 0; i < count; ++i) {
    const double s = score[i];
    const double guess = std::max(s * inverse, -1.0);
    auto k = static_cast<int32_t>(guess < top ? guess : top);
    k = std::min(k + ((k + 1) * f <= s), t - 1);
    k = std::max(k - (k * f > s), -1);
    ++reached[std::isnan(s) ? t + 1 : k + 1];
  }
}

void falling_portable(const float* score, int32_t count, int32_t t, double f, double inverse) {
  const double top = t;
  for (int32_t i = 0; i < count; ++i) {
    const double s = score[i];
    const double guess = std::max(s * inverse, 0.0);
    auto m = static_cast<int32_t>(guess < top ? guess : top);
    m = std::min(m + (m * f > s), t);
    ++reached[std::isnan(s) ? t + 1 : m];
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BDT_AVX2 __attribute__((target("avx2")))

// 32-bit lanes from the 64-bit lanes of a comparison mask.
BDT_AVX2 inline __m128i lanes32(__m256d mask) {
  const __m256 m = _mm256_castpd_ps(mask);
  return _mm_castps_si128(_mm_shuffle_ps(_mm256_castps256_ps128(m), _mm256_extractf128_ps(m, 1),
                                         _MM_SHUFFLE(2, 0, 2, 0)));
}

BDT_AVX2 inline void count_buckets(__m128i bucket) {
  alignas(16) int32_t b[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(b), bucket);
  ++reached[b[0]];
  ++reached[b[1]];
  ++reached[b[2]];
  ++reached[b[3]];
}

// The portable forms four scores at a time; a true mask lane is -1.
BDT_AVX2 void rising_avx2(const float* score, int32_t count, int32_t t, double f, double inverse) {
  const __m256d vf = _mm256_set1_pd(f), vinverse = _mm256_set1_pd(inverse);
  const __m256d low = _mm256_set1_pd(-1.0), top = _mm256_set1_pd(t - 1);
  const __m128i one = _mm_set1_epi32(1), last = _mm_set1_epi32(t - 1), none = _mm_set1_epi32(-1);
  const __m128i dropped = _mm_set1_epi32(t + 1);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d s = _mm256_cvtps_pd(_mm_loadu_ps(score + i));
    __m128i k =
        _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(s, vinverse), low), top));
    const __m256d up =
        _mm256_cmp_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_add_epi32(k, one)), vf), s, _CMP_LE_OQ);
    k = _mm_min_epi32(_mm_sub_epi32(k, lanes32(up)), last);
    const __m256d down = _mm256_cmp_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(k), vf), s, _CMP_GT_OQ);
    k = _mm_max_epi32(_mm_add_epi32(k, lanes32(down)), none);
    const __m128i nan = lanes32(_mm256_cmp_pd(s, s, _CMP_UNORD_Q));
    count_buckets(_mm_blendv_epi8(_mm_add_epi32(k, one), dropped, nan));
  }
  rising_portable(score + i, count - i, t, f, inverse);
}

BDT_AVX2 void falling_avx2(const float* score, int32_t count, int32_t t, double f, double inverse) {
  const __m256d vf = _mm256_set1_pd(f), vinverse = _mm256_set1_pd(inverse);
  const __m256d low = _mm256_setzero_pd(), top = _mm256_set1_pd(t);
  const __m128i none = _mm_set1_epi32(t);
  const __m128i dropped = _mm_set1_epi32(t + 1);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d s = _mm256_cvtps_pd(_mm_loadu_ps(score + i));
    __m128i m =
        _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(s, vinverse), low), top));
    const __m256d up = _mm256_cmp_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(m), vf), s, _CMP_GT_OQ);
    m = _mm_min_epi32(_mm_sub_epi32(m, lanes32(up)), none);
    const __m128i nan = lanes32(_mm256_cmp_pd(s, s, _CMP_UNORD_Q));
    count_buckets(_mm_blendv_epi8(m, dropped, nan));
  }
  falling_portable(score + i, count - i, t, f, inverse);
}

#undef BDT_AVX2
bool have_avx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#else
void rising_avx2(const float* score, int32_t count, int32_t t, double f, double inverse) {
  rising_portable(score, count, t, f, inverse);
}
void falling_avx2(const float* score, int32_t count, int32_t t, double f, double inverse) {
  falling_portable(score, count, t, f, inverse);
}
bool have_avx2() { return false; }
#endif

}  // namespace

void count_on_ladder(const float* score, int32_t count, int32_t thresholds, float factor,
                     int32_t* selected, CountForm form) {
  const int32_t t = thresholds;
  std::fill(reached, reached + t + 2, 0);
  const double f = factor;
  const double inverse = 1.0 / f;
  const bool vector = form == CountForm::best && have_avx2();
  if (f > 0) {
    (vector ? rising_avx2 : rising_portable)(score, count, t, f, inverse);
    // Threshold j is reached by the scores in buckets j + 1 .. t.
    for (int32_t j = t - 1, total = 0; j >= 0; --j) selected[j] = total += reached[j + 1];
  } else {
    (vector ? falling_avx2 : falling_portable)(score, count, t, f, inverse);
    // Threshold j is reached by the scores in buckets 0 .. j.
    for (int32_t j = 0, total = 0; j < t; ++j) selected[j] = total += reached[j];
  }
}

}  // namespace bdt
