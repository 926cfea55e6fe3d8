// The two input procedures of the run. Both read fixed names relative to
// the current directory; any failure ends the run (see input_failure.h).
#pragma once

#include <cstdint>

namespace bdt {

inline constexpr const char* kModelFile = "treeindex.dat";
inline constexpr const char* kEventFile = "test.dat";

// Reads test.dat into evt_var, sets the event counts and prints the
// event-count line.
void readin_dat();

// Reads treeindex.dat into tree set k (1..4) of the model arrays.
void readin_treeindex(const int32_t& k);

}  // namespace bdt
