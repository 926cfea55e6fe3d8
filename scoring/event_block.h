// A block of consecutive events turned on its side: one row per event
// word, one column per event, so that one test of one tree reads a single
// contiguous row of values for all events of the block.
#pragma once

#include <cstdint>

#include "state/analysis_state.h"

namespace bdt {

inline constexpr int32_t kBlockEvents = 64;  // one bit per event in a uint64_t mask

struct EventBlock {
  alignas(32) float word[event_words][kBlockEvents];  // word[w][e]: word w + 1 of event e
};

}  // namespace bdt
