#include "scoring/selection_counts.h"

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

}  // namespace bdt
