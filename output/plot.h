// The ntuple file trelvander.ntp: mode 1 creates it and books ntuples 10
// and 12, mode 3 writes them out, closes it and puts it in the place of the
// previous one; other modes do nothing.
#pragma once

#include <cstdint>

namespace bdt {

void plot(const int32_t& mode);

// Before plot(1): chooses the file's layout from the run's tree and event
// counts, the default one whenever the whole run fits it.
void plan_ntuple_file(int32_t tree_count, int32_t event_count);

// True when the ntuple file could not be created or written completely,
// or could not take the place of the previous one.
bool ntuple_file_failed();

}  // namespace bdt
