// A block of consecutive events turned on its side: one row per event
// word, one column per event, so that one test of one tree reads a single
// contiguous row of values for all events of the block.
#pragma once

#include <cstdint>
#include <span>

#include "state/analysis_state.h"

namespace bdt {

inline constexpr int32_t kBlockEvents = 64;  // one bit per event in a uint64_t mask

// One event as the event reader stores it: its values, a zero word, its label.
using EventRecord = float[kEventWords];

// Events in a row, as evt_var holds them.
using EventRecords = std::span<const EventRecord>;

// Events first + 1 .. first + count of evt_var.
inline EventRecords stored_events(int32_t first, int32_t count) {
  return {inputdat.evt_var + first, static_cast<size_t>(count)};
}

struct EventBlock {
  alignas(32) float word[kEventWords][kBlockEvents];  // word[w][e]: word w + 1 of event e
};

// The same block with every value replaced by its rank among the cuts of
// its column (see cut_ranks.h). Only the columns some cut tests are filled.
struct RankBlock {
  alignas(32) int16_t word[kEventWords][kBlockEvents];
};

// The ranks again, among the cuts of one pass's trees only, when they fit
// a byte (see cut_ranks.h).
struct ByteRankBlock {
  alignas(32) int8_t word[kEventWords][kBlockEvents];
};

}  // namespace bdt
