// Full-size models (1000 trees of 89 records, generated) with as many
// events as the default layout holds, one more, and the largest run: the
// layout asked for at HROPEN is the one the run needs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/driver/recorded_run.h"

namespace bdt {
namespace {

struct SizeCase {
  int32_t events;
  const char* option;
  int32_t iquest10;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.events << " events"; }

class CallSequenceAtSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CallSequenceAtSize, AsksForTheLayoutTheRunNeeds) {
  const SizeCase& c = GetParam();
  test::ScratchDir dir;
  const int32_t signal = c.events / 2;
  const auto gen = test::run_program(
      {BDTGEN_BIN, "--seed", "7", "--trees", "1000", "--nodes", "89", "--signal",
       std::to_string(signal), "--background", std::to_string(c.events - signal), dir.path()},
      "");
  ASSERT_EQ(gen.status, 0) << gen.err;
  test::expect_complete_sequence(test::run_recorded(dir), dir, c.option, c.iquest10);
}

INSTANTIATE_TEST_SUITE_P(Runs, CallSequenceAtSize,
                         ::testing::Values(SizeCase{53111, "N", 0}, SizeCase{53112, "NQE", 100000},
                                           SizeCase{110000, "NQE", 100000}),
                         [](const ::testing::TestParamInfo<SizeCase>& p) {
                           return "events_" + std::to_string(p.param.events);
                         });

}  // namespace
}  // namespace bdt
