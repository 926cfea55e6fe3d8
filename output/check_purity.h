// The cut scan after every tenth tree: efficiency, purity and background
// ratio over a ladder of score thresholds, on standard output and as rows
// of ntuple 10; then one row of ntuple 12 per event.
#pragma once

#include <cstdint>

namespace bdt {

// The event words an ntuple-12 row carries: 50, 51, 52 and 54.
struct EventTail {
  float energy, radius, rtowall, signal;
};

// Copies them for events 1..nevt_test into tails[0 .. nevt_test - 1].
// Every scan writes a row per event; read from evt_var each time they would
// stream the ends of all 110,000 events from memory, while the copy is a
// fourteenth of that and stays in cache.
void copy_event_tails(EventTail* tails);

// `score` holds the boosted score of events 1, 2, ... (at least as many
// entries as the two header counts add up to); `tails` a copy made by
// copy_event_tails while evt_var held what it holds now. The scoring calls
// it after every tenth tree, so ntree is a multiple of 10 and every call
// writes the ntuple-12 rows.
void check_purity(const int32_t& ntree, const float* score, const EventTail* tails);

}  // namespace bdt
