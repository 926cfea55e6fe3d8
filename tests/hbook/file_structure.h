// The structure every file of the layer must have, checked on top of the
// project's reader (tools/ntpread): the reader takes care of what it needs
// to list ntuples and read rows; these checks add the bookkeeping a reader
// does not need but the real library keeps exact (counters, bitmap, the
// placement of every object, word 18..20).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ntpread/ntuple_file.h"

namespace bdt::hbook::test {

// One cycle entry of a key: the newest ones and every older one they chain to.
struct Cycle {
  int32_t key_id = 0;
  int32_t key_number = 0;
  ntp::ObjectLocation at;
};
std::vector<Cycle> all_cycles(const ntp::NtupleFile& file);

// Every structural rule a writer must keep; empty when all hold.
std::vector<std::string> structure_problems(const ntp::NtupleFile& file);

// The ntuple with this ID; throws std::runtime_error if the file has none.
const ntp::NtupleInfo& ntuple(const ntp::NtupleFile& file, int32_t id);

}  // namespace bdt::hbook::test
