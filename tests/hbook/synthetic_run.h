// Runs with many rows, generated rather than stored: each value is a
// fixed function of (ntuple, row, column) spread over all 32-bit patterns,
// so NaNs, infinities, -0 and subnormals all occur and every row can be
// checked bit for bit after reading it back.
#pragma once

#include <cstdint>
#include <string>

#include "layer_run.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::hbook::test {

uint32_t synthetic_bits(int32_t id, uint64_t row, uint32_t column);

// The program's interleaving: `scans` scans, each with its share of the
// rows of ntuple 10 followed by its share of the rows of ntuple 12.
struct SyntheticRun {
  uint64_t rows10 = 0;
  uint64_t rows12 = 0;
  uint32_t scans = 1;
  bool ntuple12_first = false;  // within a scan, rows of 12 before rows of 10
};

// Writes the run to `path` and returns HROUT's cycle number.
int32_t write_synthetic(const std::string& path, const SyntheticRun& run,
                        std::string_view option = "N", int32_t quota = 0);

// Rows of ntuple `id` in the file that differ from the generated ones (or
// are missing or extra), as a count.
uint64_t rows_not_read_back(const ntp::NtupleFile& file, int32_t id, uint64_t expected_rows);

}  // namespace bdt::hbook::test
