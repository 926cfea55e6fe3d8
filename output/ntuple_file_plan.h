// The layout of trelvander.ntp, chosen before the file is opened: once the
// inputs are read, every row the run will append is known, and the default
// layout is kept exactly when the whole run fits its quota.
#pragma once

#include <cstdint>
#include <vector>

#include "format/record_plan.h"

namespace bdt {

// The rows of a run in the order it appends them: after every tenth tree a
// scan writes ntree + 1 rows of ntuple 10 (one per threshold), then one row
// of ntuple 12 per event.
std::vector<format::RowRun> rows_of_run(int32_t tree_count, int32_t event_count);

struct RunFilePlan {
  // The default layout cannot hold the run: it needs the extended one
  // (HROPEN option "NQE" with quota format::kExtendedRunQuota).
  bool extended_layout = false;
  format::Layout layout = format::default_layout();  // the one chosen
  uint64_t bytes = 0;                                // of the finished file, in the layout chosen
};
RunFilePlan plan_run_file(int32_t tree_count, int32_t event_count);

inline bool run_needs_extended_layout(int32_t tree_count, int32_t event_count) {
  return plan_run_file(tree_count, event_count).extended_layout;
}

}  // namespace bdt
