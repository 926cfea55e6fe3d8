// The ntuple file trelvander.ntp: mode 1 creates it and books ntuples 10
// and 12, mode 3 writes them out and closes it; other modes do nothing.
#pragma once

#include <cstdint>

namespace bdt {

void plot(const int32_t& mode);

// True when the ntuple file could not be created or written completely.
bool ntuple_file_failed();

}  // namespace bdt
