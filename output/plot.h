// The ntuple file trelvander.ntp, opened and closed by the two calls of the
// run driver.
#pragma once

#include <cstdint>

namespace bdt {

enum class PlotMode : int32_t {
  open_and_book = 1,    // create the file and book ntuples 10 and 12
  write_and_close = 3,  // write them out and close the file
};

void plot(PlotMode mode);

// True when the ntuple file could not be created or written completely.
bool ntuple_file_failed();

}  // namespace bdt
