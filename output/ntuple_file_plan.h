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

// Whether the run needs the extended layout (HROPEN option "NQE" with
// quota format::kExtendedRunQuota) because the default one cannot hold it.
bool run_needs_extended_layout(int32_t tree_count, int32_t event_count);

}  // namespace bdt
