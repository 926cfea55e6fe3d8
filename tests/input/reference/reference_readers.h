// Straightforward input readers: tokens collected byte by byte into strings
// and every number converted by the exact any-length path. They are the
// reference the differential tests and the reading benchmark compare the
// production readers with: same names, same state, same messages.
#pragma once

#include <cstdint>

#include "input/readers.h"
#include "tests/input/reference/text_file.h"

namespace bdt::test::reference {

using bdt::kEventFile;
using bdt::kModelFile;

void readin_dat();
void readin_treeindex(const int32_t& k);
void readin_dat_from(TextFile& file);
void readin_treeindex_from(TextFile& file, const int32_t& k);

}  // namespace bdt::test::reference
