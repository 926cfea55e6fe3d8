// The checks of a successful read that end in a warning, not a failure: the
// run goes on as the legacy program's does, and the user hears of it.
#pragma once

#include <cstdint>

namespace bdt {

// The events read against the two counts at the top of test.dat, which the
// efficiencies and purities are computed with. `more_may_follow`: reading
// stopped at the program's limit of events.
void check_event_counts(int32_t events, int32_t signal, int32_t background, bool more_may_follow);

}  // namespace bdt
