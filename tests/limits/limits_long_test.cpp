// The largest event file the program holds, in a full run: a few seconds,
// but long under the sanitizers' Debug build, hence its own label.
#include <gtest/gtest.h>

#include "tests/limits/limit_models.h"

namespace bdt::test {
namespace {

using namespace test;

TEST(Limits, HundredAndTenThousandEvents) {
  Lcg rng{2};
  ModelText m{89, 10, "0.5", weights(10), {}};
  for (int t = 1; t <= 10; ++t)
    m.trees.push_back(t % 2 ? bushy(t, rng)
                            : chain(t % 4 == 0, [](int n) { return (n - 1) % 52 + 1; }));
  expect_computed(m, banded_events(110000, "55000", "55000", rng));
}

// The reader stops after the 110,000th event; what follows is never read.
TEST(Limits, EventsBeyondTheBlockAreNotRead) {
  Lcg rng{9};
  ModelText m{89, 10, "0.5", weights(10), {}};
  for (int t = 1; t <= 10; ++t) m.trees.push_back(bushy(t, rng));
  Events file = banded_events(110000 + 7, "60000", "50000", rng);
  Events read = file;
  read.values.resize(110000);
  const auto run = run_on(model_file(m), event_file(file) + "not a number\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  expect_same_rows(run.ntuples, expected_ntuples(m, read));
}

}  // namespace
}  // namespace bdt::test
