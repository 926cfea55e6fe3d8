// How scores rank when they are compared for a ROC curve: as the cut scan
// selects events. A NaN score reaches no threshold, so it ranks below every
// other score, -Inf included; all NaNs (any sign or payload) tie with each
// other. -Inf ranks below every finite score, +Inf above; -0 and +0 tie.
//
// rank_key() maps a score to an unsigned key whose integer order is that
// ranking, so scans are sorted as plain integers.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace bdt::summary {

inline constexpr uint32_t kNanRankKey = 0;

inline uint32_t rank_key(float score) {
  if (std::isnan(score)) return kNanRankKey;
  if (score == 0.0f) score = 0.0f;  // -0 ties with +0
  const auto bits = std::bit_cast<uint32_t>(score);
  // Negative floats order in reverse of their bit patterns; flipping every
  // bit of those and only the sign bit of the others gives one ascending
  // order. -Inf becomes 0x007FFFFF, above the NaN key.
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// The score a key stands for (NaN for the NaN key).
inline float score_of_key(uint32_t key) {
  if (key == kNanRankKey) return std::nanf("");
  return std::bit_cast<float>((key & 0x80000000u) != 0 ? key & 0x7FFFFFFFu : ~key);
}

}  // namespace bdt::summary
