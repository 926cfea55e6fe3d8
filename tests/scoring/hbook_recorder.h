// A stand-in for the HBOOK layer that keeps every HFN row in memory, so a
// test can compare the ntuple rows of two runs value by value. Its source is
// compiled into each test executable, ahead of any HBOOK library.
#pragma once

#include <cstdint>
#include <vector>

namespace bdt::test {

struct NtupleRow {
  int32_t id;
  std::vector<uint32_t> bits;  // the row's REALs as bit patterns: NaN compares too
  bool operator==(const NtupleRow&) const = default;
};

std::vector<NtupleRow>& hbook_rows();

}  // namespace bdt::test
