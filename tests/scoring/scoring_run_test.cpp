// score_set as the program runs it, scans included, against the
// straightforward scoring and scan: the same report lines byte for byte and
// the same ntuple rows, in the same order, bit for bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scoring/score_set.h"
#include "state/analysis_state.h"
#include "tests/reference/reference_scoring.h"
#include "tests/scoring/capture_stdout.h"
#include "tests/scoring/hbook_recorder.h"
#include "tests/scoring/random_case.h"

namespace bdt::test {
namespace {

struct RunOutput {
  std::string text;
  std::vector<NtupleRow> rows;
};

// Clears the shared alpha sum and the recorded rows first, so the second of two runs does not
// start from what the first one left. The rows are copied into the result because the next call
// empties the recorder.
template <typename Run>
RunOutput run_scoring(int32_t set, Run run) {
  alphadat.alpha_sum = 0.0f;
  hbook_rows().clear();
  RunOutput out;
  out.text = capture_stdout([&] { run(set); });
  out.rows = hbook_rows();
  return out;
}

class ScoringRun : public ::testing::TestWithParam<RandomCase> {};

TEST_P(ScoringRun, SameLinesAndRowsAsTheStraightforwardRun) {
  const RandomCase& c = GetParam();
  fill_case(c);
  // Both runs read the state that fill_case set up once. Between them only the resets in
  // run_scoring happen, so anything else a run changes in that state is seen by the next.
  const RunOutput want =
      run_scoring(c.set, [](int32_t k) { reference_score_set(k, reference_check_purity); });
  const RunOutput got = run_scoring(c.set, [](int32_t k) { score_set(k); });
  EXPECT_EQ(want.text, got.text);
  // Stops the test on a length mismatch, since the loop below indexes both vectors by the length
  // of the first.
  ASSERT_EQ(want.rows.size(), got.rows.size());
  for (size_t r = 0; r < want.rows.size(); ++r)
    ASSERT_EQ(want.rows[r], got.rows[r]) << "row " << r + 1 << " of ntuple " << want.rows[r].id;
}

// Splits the events one third to two thirds: 1500 gives nsig 500 and nbkgd 1000, and 200 gives 66
// and 134. The change runs last, so it can override any of these defaults.
RandomCase run_case(std::string name, uint64_t seed, int32_t trees, int32_t events, auto change) {
  RandomCase c;
  c.name = std::move(name);
  c.seed = seed;
  c.trees = trees;
  c.events = events;
  c.nsig = events / 3;
  c.nbkgd = events - events / 3;
  change(c);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoringRun,
    ::testing::Values(run_case("plain", 31, 60, 1500, [](RandomCase&) {}),
                      run_case("many_passes", 32, 450, 200, [](RandomCase&) {}),
                      run_case("trees_25", 33, 25, 400, [](RandomCase&) {}),
                      run_case("special_values", 34, 40, 900,
                               [](RandomCase& c) {
                                 c.special_values = true;
                                 c.shared_nodes = true;
                               }),
                      run_case("nonfinite_weights", 35, 50, 500,
                               [](RandomCase& c) { c.weights = Weights::nonfinite; }),
                      run_case("mixed_weights_counts_beyond_events", 36, 30, 300,
                               [](RandomCase& c) {
                                 c.weights = Weights::mixed;
                                 // With 300 events the defaults are 100 and 200; raising nbkgd to
                                 // 500 makes the two counts total 600, twice the events present.
                                 c.nbkgd = 500;
                               }),
                      run_case("no_events", 37, 20, 0, [](RandomCase&) {})),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace bdt::test
