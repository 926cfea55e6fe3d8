// The record-allocation rule against what the real library did: where it
// first refused an object for the quota, and how many records complete
// files of the extended layout have.
#include "format/record_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace bdt::format {
namespace {

std::vector<RowRun> scans(int count, uint64_t rows10, uint64_t rows12) {
  std::vector<RowRun> runs;
  for (int s = 0; s < count; ++s) runs.insert(runs.end(), {{0, rows10}, {1, rows12}});
  return runs;
}

TEST(RecordPlan, RefusesWhereTheLibraryFirstExceededItsQuota) {
  // The real library (tests/fixtures/golden-broken), opened with "NQ" and
  // IQUEST(10) = 60 (raised to 100), 120 scans of 11 rows of ntuple 10 and
  // 170 of ntuple 12: records 3..97 are handed out, and the flush of buffer
  // (12, 91), in the HFN of row 15,471 of ntuple 12, is the first write it
  // refuses.
  const FilePlan plan = plan_file(quota_layout(60, false), scans(120, 11, 170));
  EXPECT_FALSE(plan.fits);
  EXPECT_EQ(plan.refused_ntuple, 1);
  EXPECT_EQ(plan.refused_row, 15471u);
  EXPECT_EQ(plan.records, 97u);
}

TEST(RecordPlan, FullSizeRunInTheExtendedLayout) {
  // 100 scans of 1000 trees with 110,000 events: the 271,327,232-byte file
  // the library writes with "NQE" and quota 100,000.
  std::vector<RowRun> runs;
  for (uint64_t ntree = 10; ntree <= 1000; ntree += 10)
    runs.insert(runs.end(), {{0, ntree + 1}, {1, 110000}});
  const FilePlan extended = plan_file(quota_layout(100000, true), runs);
  EXPECT_TRUE(extended.fits);
  EXPECT_EQ(uint64_t{extended.records} * kRecordBytes, 271327232u);
  const FilePlan default_layout_plan = plan_file(default_layout(), runs);
  EXPECT_FALSE(default_layout_plan.fits);
  EXPECT_EQ(default_layout_plan.refused_ntuple, 1);
}

TEST(RecordPlan, EmptyRunHasItsSmallestFile) {
  // Two final headers in the first data record: 6 records in the default
  // layout (4 of them before the data), 8 in the extended one with quota
  // 100,000 (a directory of 4 records).
  EXPECT_EQ(plan_file(default_layout(), {}).records, 6u);
  EXPECT_EQ(plan_file(quota_layout(100000, true), {}).records, 8u);
}

}  // namespace
}  // namespace bdt::format
