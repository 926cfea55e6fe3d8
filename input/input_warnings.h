// The checks of a successful read that end in a warning, not a failure: the
// run goes on as the legacy program's does, and the user hears of it.
#pragma once

#include <cstdint>

namespace bdt {

// The events read against the two counts at the top of test.dat, which the
// efficiencies and purities are computed with. `more_may_follow`: reading
// stopped at the program's limit of events.
void check_event_counts(int32_t events, int32_t signal, int32_t background, bool more_may_follow);

// Counts below zero, used as they stand.
void check_count_signs(int32_t signal, int32_t background);

// Values after the 52nd of an event on its last line, which the reading
// passes over: a decimal comma ("1,5 2,25") makes two values of each.
void check_ignored_values(int64_t values, int64_t lines);

// An event file whose lines end in carriage returns alone: one line, the
// counts', and no events.
void check_line_ends(bool only_carriage_returns);

}  // namespace bdt
