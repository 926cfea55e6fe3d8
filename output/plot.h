// The ntuple file trelvander.ntp, opened and closed by the two calls of the
// run driver. The file is written under a temporary name and takes the
// place of the previous one only once it is complete.
#pragma once

#include <cstdint>

namespace bdt {

// The values are the mode numbers of the legacy plot(mode) call; any other
// number makes no HBOOK call.
enum class PlotMode : int32_t {
  open_and_book = 1,    // create the file and book ntuples 10 and 12
  write_and_close = 3,  // write them out, close the file, replace the previous one
};

void plot(PlotMode mode);

// Before plot(open_and_book): chooses the file's layout from the run's tree
// and event counts, the default one whenever the whole run fits it.
void plan_ntuple_file(int32_t tree_count, int32_t event_count);

// True when the ntuple file could not be created or written completely,
// or could not take the place of the previous one.
bool ntuple_file_failed();

}  // namespace bdt
