// A run that needs more records than its file's quota: the real library
// drops objects from there on and leaves a file its reader cannot open. The
// layer writes nothing more, says so in one line naming the file and the
// quota, and the run fails. Whether that happens is what the program plans
// before it opens the file (format/record_plan.h): the plan and the layer
// must agree run for run, and exactly at the boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "format/record_plan.h"
#include "planned_run.h"

namespace bdt::hbook::test {
namespace {

using format::plan_file;
using format::quota_layout;

int line_count(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The layer's outcome is the plan's: a fitting run gives a complete file of
// exactly the planned records, one that does not fit fails with one line.
void expect_layer_as_planned(const std::string& path, const std::vector<format::RowRun>& runs,
                             const format::Layout& layout, std::string_view option, int32_t quota) {
  const format::FilePlan plan = plan_file(layout, runs);
  const WrittenRun written = write_row_runs(path, runs, option, quota);
  if (plan.fits) {
    EXPECT_FALSE(written.failed) << written.err;
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(record_count(path), plan.records);
    EXPECT_LE(plan.records, layout.highest_record);
    EXPECT_EQ(rows_problem(path, runs), "");
  } else {
    EXPECT_TRUE(written.failed);
    EXPECT_EQ(line_count(written.err), 1) << written.err;
    EXPECT_NE(written.err.find(path), std::string::npos) << written.err;
    EXPECT_NE(written.err.find("quota of " + std::to_string(layout.quota)), std::string::npos)
        << written.err;
  }
}

TEST(Quota, SmallQuotaSweepIsAsPlanned) {
  // Quota 100 leaves records up to 97. Rows of ID 12 around that size, one
  // buffer apart, with some of ID 10 in between, in both orders within a
  // scan; the sweep crosses the boundary in each.
  ScratchDir scratch;
  const std::string path = scratch.file("small.ntp");
  const format::Layout layout = quota_layout(100, false);
  for (const bool ntuple12_first : {false, true}) {
    bool fitted = false, overflowed = false;
    for (uint64_t buffers = 86; buffers <= 96; ++buffers) {
      SCOPED_TRACE("buffers of ID 12: " + std::to_string(buffers) +
                   (ntuple12_first ? ", ID 12 first" : ", ID 10 first"));
      const auto runs = row_runs({700, buffers * 170 + 5, 7, ntuple12_first});
      const bool fits = plan_file(layout, runs).fits;
      ASSERT_FALSE(fits && overflowed) << "a larger run fitted after a smaller one did not";
      (fits ? fitted : overflowed) = true;
      expect_layer_as_planned(path, runs, layout, "NQ", 100);
    }
    EXPECT_TRUE(fitted && overflowed);
  }
}

// With quota 100 the 95th object is the first that does not fit. In these
// runs (3 scans) it is a buffer of ID 10 during HFN, or the final header of
// ID 10 during HROUT. With rows of ID 10 taken away one by one, the plan
// finds the largest run that fits; it and the run one row larger are held
// against the layer.
struct QuotaEdge {
  const char* name;
  SyntheticRun too_large;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const QuotaEdge& c, std::ostream* os) { *os << c.name; }

class QuotaEdgeAt : public ::testing::TestWithParam<QuotaEdge> {};

TEST_P(QuotaEdgeAt, IsWhereThePlanPutsIt) {
  ScratchDir scratch;
  const format::Layout layout = quota_layout(100, false);
  SyntheticRun run = GetParam().too_large;
  ASSERT_FALSE(plan_file(layout, row_runs(run)).fits);
  while (!plan_file(layout, row_runs(run)).fits) --run.rows10;
  EXPECT_GT(run.rows10, GetParam().too_large.rows10 - 3 * 256) << "more than a buffer a scan";
  expect_layer_as_planned(scratch.file("within.ntp"), row_runs(run), layout, "NQ", 100);
  ++run.rows10;
  expect_layer_as_planned(scratch.file("over.ntp"), row_runs(run), layout, "NQ", 100);
}

INSTANTIATE_TEST_SUITE_P(Boundary, QuotaEdgeAt,
                         ::testing::Values(QuotaEdge{"during_hfn", {1025, 90 * 170 + 5, 3}},
                                           QuotaEdge{"during_hrout", {769, 89 * 170 + 5, 3}}),
                         [](const ::testing::TestParamInfo<QuotaEdge>& p) {
                           return std::string(p.param.name);
                         });

TEST(Quota, PastTheDefaultQuotaTheExtendedLayoutKeepsEveryRow) {
  // 5.6 million rows of ID 12 need about 33,900 records, past the 31,997
  // of the default layout; the real library loses rows from buffer
  // (12, 31234) on. Opened with "NQE" and quota 100,000, every row is kept.
  ScratchDir scratch;
  const auto runs = row_runs({56000, 5600000, 560});
  expect_layer_as_planned(scratch.file("default.ntp"), runs, format::default_layout(), "N", 0);
  expect_layer_as_planned(scratch.file("extended.ntp"), runs, quota_layout(100000, true), "NQE",
                          100000);
  EXPECT_GT(record_count(scratch.file("extended.ntp")), 31997u);
}

}  // namespace
}  // namespace bdt::hbook::test
