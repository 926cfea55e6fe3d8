#include "scoring/selection_counts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
uint32_t keys[max_events];
uint32_t spare[max_events];
int32_t histogram[kPasses][kBuckets];
int32_t reached[kMaxLadder + 1];  // scores by the number, or the first, of the thresholds they reach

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

void count_on_ladder(const float* score, int32_t count, int32_t thresholds, float factor, int32_t* selected) {
  const int32_t t = thresholds;
  std::fill(reached, reached + t + 1, 0);
  // j x f is exact in double for j below 2^24. The quotient, formed with
  // the reciprocal and truncated, is within one of the answer (its error is
  // a few units in the 53rd bit, and t is far below 2^24): one step up and
  // one step down, each checked against the exact product, settle it.
  // Written without branches: whether a score lands above or below the
  // ladder is a coin toss from one score to the next.
  const double f = factor;
  const double inverse = 1.0 / f;
  const double top = t - 1;
  if (f > 0) {
    // Rising thresholds: s reaches j = 0 .. k for the largest k with
    // k f <= s, none (k = -1) when s is below 0.
    for (int32_t i = 0; i < count; ++i) {
      const double s = score[i];
      if (std::isnan(s)) continue;
      const double guess = std::max(s * inverse, -1.0);
      auto k = static_cast<int32_t>(guess < top ? guess : top);
      k = std::min(k + ((k + 1) * f <= s), t - 1);
      k = std::max(k - (k * f > s), -1);
      ++reached[k + 1];
    }
    for (int32_t j = t - 1, total = 0; j >= 0; --j) selected[j] = total += reached[j + 1];
  } else {
    // Falling thresholds: s reaches j = m .. t - 1 for the smallest m with
    // m f <= s, none (m = t) when s is below (t - 1) f.
    for (int32_t i = 0; i < count; ++i) {
      const double s = score[i];
      if (std::isnan(s)) continue;
      const double guess = std::max(s * inverse, 0.0);
      auto m = static_cast<int32_t>(guess < top + 1 ? guess : top + 1);
      m = std::max(m - ((m - 1) * f <= s), 0);
      m = std::min(m + (m * f > s), t);
      ++reached[m];
    }
    for (int32_t j = 0, total = 0; j < t; ++j) selected[j] = total += reached[j];
  }
}

}  // namespace bdt
