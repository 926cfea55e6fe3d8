// Runs given as the planner sees them (format::RowRun), written through the
// layer with generated rows and read back with the project's reader, so
// that a plan can be held against the file the layer actually writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/record_plan.h"
#include "synthetic_run.h"

namespace bdt::hbook::test {

// The HFN calls write_synthetic makes for `run`, as consecutive runs.
std::vector<format::RowRun> row_runs(const SyntheticRun& run);

struct WrittenRun {
  bool failed = false;  // hbook_layer_failed() after the run
  std::string err;      // what the layer wrote on standard error
};

// Writes the runs (row values from synthetic_bits, numbered per ntuple).
WrittenRun write_row_runs(const std::string& path, const std::vector<format::RowRun>& runs,
                          std::string_view option = "N", int32_t quota = 0);

// Rows of each ntuple the runs append.
uint64_t rows_of(const std::vector<format::RowRun>& runs, int ntuple);

// Checks with the project's reader that `path` holds exactly the rows of
// `runs`; returns the problems found (empty when all rows read back).
std::string rows_problem(const std::string& path, const std::vector<format::RowRun>& runs);

// Records of the file at `path`.
uint64_t record_count(const std::string& path);

}  // namespace bdt::hbook::test
