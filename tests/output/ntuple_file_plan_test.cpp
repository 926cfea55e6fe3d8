// The program keeps the default layout exactly when its whole run fits it:
// at the boundary of each way a run grows (more events, more trees), the
// largest run that fits is written through the layer with option "N" and
// read back in full, and the next larger one, which the plan sends to
// "NQE", would indeed overflow "N" and is kept whole by "NQE".
#include "output/ntuple_file_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "format/record_plan.h"
#include "tests/hbook/planned_run.h"

namespace bdt {
namespace {

struct RunSize {
  int32_t trees;
  int32_t events;
};

// Runs that grow step by step: size(0) fits the default layout, size(steps)
// does not.
struct BoundaryCase {
  const char* name;
  std::function<RunSize(int32_t)> size;
  int32_t steps;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

bool extended(RunSize r) { return run_needs_extended_layout(r.trees, r.events); }

// The last step before the plan asks for the extended layout (the plan
// only grows with the run, so bisection finds the one boundary).
int32_t last_fitting_step(const BoundaryCase& c) {
  int32_t fits = 0, overflows = c.steps;
  EXPECT_FALSE(extended(c.size(fits)));
  EXPECT_TRUE(extended(c.size(overflows)));
  while (overflows - fits > 1) {
    const int32_t middle = (fits + overflows) / 2;
    (extended(c.size(middle)) ? overflows : fits) = middle;
  }
  return fits;
}

class LayoutBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(LayoutBoundary, IsExact) {
  const BoundaryCase& c = GetParam();
  const int32_t step = last_fitting_step(c);
  const RunSize fits = c.size(step), overflows = c.size(step + 1);
  ASSERT_FALSE(extended(fits));
  ASSERT_TRUE(extended(overflows));
  test::ScratchDir scratch;

  const auto kept = rows_of_run(fits.trees, fits.events);
  const std::string path = scratch.file("fits.ntp");
  const auto written = hbook::test::write_row_runs(path, kept, "N");
  EXPECT_FALSE(written.failed) << written.err;
  EXPECT_EQ(hbook::test::rows_problem(path, kept), "");
  // At the boundary the file ends close to the highest record of the quota.
  EXPECT_GT(hbook::test::record_count(path), format::default_layout().highest_record - 400);

  const auto grown = rows_of_run(overflows.trees, overflows.events);
  const std::string default_path = scratch.file("overflows.ntp");
  const auto overflowed = hbook::test::write_row_runs(default_path, grown, "N");
  EXPECT_TRUE(overflowed.failed) << "the default layout would have held the run";
  const std::string extended_path = scratch.file("extended.ntp");
  const auto written_extended = hbook::test::write_row_runs(
      extended_path, grown, "NQE", static_cast<int32_t>(format::kExtendedRunQuota));
  EXPECT_FALSE(written_extended.failed) << written_extended.err;
  EXPECT_EQ(hbook::test::rows_problem(extended_path, grown), "");
}

INSTANTIATE_TEST_SUITE_P(Runs, LayoutBoundary,
                         ::testing::Values(
                             // All 1000 trees: 100 scans, the events decide.
                             BoundaryCase{"more_events",
                                          [](int32_t n) {
                                            return RunSize{1000, n};
                                          },
                                          110000},
                             // All 110,000 events: the trees decide, ten at a time (a scan).
                             BoundaryCase{"more_trees",
                                          [](int32_t n) {
                                            return RunSize{10 * n, 110000};
                                          },
                                          100}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace bdt
