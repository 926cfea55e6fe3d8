/*
 * Lists the rows a run will write, in writing order, and plans the file for them, a second time
 * with the extended quota if the default layout does not fit.
 */
#include "output/ntuple_file_plan.h"

#include <algorithm>

namespace bdt {

namespace {

constexpr int32_t kTreesPerScan = 10;

}  // namespace

std::vector<format::RowRun> rows_of_run(int32_t tree_count, int32_t event_count) {
  std::vector<format::RowRun> runs;
  // A negative count would turn huge in the unsigned cast.
  const auto events = static_cast<uint64_t>(std::max(event_count, 0));
  for (int32_t ntree = kTreesPerScan; ntree <= tree_count; ntree += kTreesPerScan) {
    // One row per threshold 0 to ntree: 25 trees give two scans, with 11 and 21 rows.
    runs.push_back({0, static_cast<uint64_t>(ntree) + 1});
    runs.push_back({1, events});
  }
  return runs;
}

RunFilePlan plan_run_file(int32_t tree_count, int32_t event_count) {
  const std::vector<format::RowRun> rows = rows_of_run(tree_count, event_count);
  format::Layout layout = format::default_layout();
  format::FilePlan plan = format::plan_file(layout, rows);
  const bool extended = !plan.fits;
  if (extended) {
    layout = format::quota_layout(format::kExtendedRunQuota, true);
    plan = format::plan_file(layout, rows);
  }
  return {extended, layout, uint64_t{plan.records} * format::kRecordBytes};
}

}  // namespace bdt
