// The two input procedures of the run. Both read fixed names relative to
// the current directory; any failure ends the run (see input_failure.h).
#pragma once

#include <cstdint>

#include "input/text_file.h"

namespace bdt {

inline constexpr const char* kModelFile = "treeindex.dat";
inline constexpr const char* kEventFile = "test.dat";

// Reads test.dat into evt_var, sets the event counts and prints the
// event-count line.
void readin_dat();

// Reads treeindex.dat into tree set k (1..4) of the model arrays.
void readin_treeindex(const int32_t& k);

// The same readers on a file already open (and named) as test.dat or
// treeindex.dat, which they read to the end and close. readin_dat_from does
// not clear evt_var first and adds to nbkgd_test as readin_dat does;
// readin_treeindex_from takes k as valid. For harnesses that run a reader
// many times in one process.
void readin_dat_from(TextFile& file);
void readin_treeindex_from(TextFile& file, const int32_t& k);

}  // namespace bdt
