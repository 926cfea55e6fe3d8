// The two ntuples of trelvander.ntp.
#pragma once

#include <cstdint>

namespace bdt {

inline constexpr int32_t kPerformanceNtuple = 10;  // "boosting performance": one row per threshold
inline constexpr int32_t kProbabilityNtuple = 12;  // "signal probability": one row per event

}  // namespace bdt
