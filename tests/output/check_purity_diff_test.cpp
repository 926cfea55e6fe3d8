// The production cut scan against the straightforward one: the same report
// lines byte for byte and the same ntuple rows bit for bit, on threshold
// ladders that go up, down, or are not numbers at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "output/check_purity.h"
#include "state/analysis_state.h"
#include "tests/reference/reference_scoring.h"
#include "tests/scoring/capture_stdout.h"
#include "tests/scoring/hbook_recorder.h"

namespace bdt::test {
namespace {

// Fills the shared input blocks with generated events and scores for one named case, runs
// reference_check_purity and check_purity on them, and compares the printed text and the recorded
// rows. A ScanCase describes the input, fill_scan_case writes it to global state, and run_scan
// gathers one scan's output in a ScanOutput. The fill happens once, before both runs, so both
// scans see the same scores. The case name seeds the random generator, so renaming a case changes
// its data.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Chooses how fill_scan_case places scores against multiples of alpha_sum / ntree, the threshold
// unit: a sum of 5 over 10 trees gives 0.5.
enum class Scores {
  ladder,       // exact multiples of the threshold unit: ties at every threshold
  near_ladder,  // one ulp either side of the multiples
  specials,     // NaN, +-Infinity, +-0.0 among the multiples
  spread,       // a broad random spread
};

// The counts nsig and nbkgd are set apart from nevt, so a case can claim more or fewer events than
// it fills.
struct ScanCase {
  std::string name;
  int32_t ntree = 10;
  float alpha_sum = 5.0f;
  int32_t nevt = 500;
  int32_t nsig = 250;
  int32_t nbkgd = 250;
  Scores scores = Scores::ladder;
  std::vector<float> explicit_scores = {};  // used instead when not empty
};

float score_array[kMaxEvents];
EventTail event_tails[kMaxEvents];

void fill_scan_case(const ScanCase& c) {
  // The blocks are global and outlive a case, so they are cleared first; otherwise a short case
  // would see the events and scores of a longer one.
  std::memset(&inputdat, 0, sizeof inputdat);
  std::memset(score_array, 0, sizeof score_array);
  testinfo = {c.nevt, c.nsig, c.nbkgd};
  alphadat.alpha_sum = c.alpha_sum;

  std::mt19937_64 rng(std::hash<std::string>{}(c.name));
  std::normal_distribution<float> normal(0.0f, 1.0f);
  for (int32_t e = 0; e < c.nevt; ++e) {
    float* event = inputdat.evt_var[e];
    event[49] = normal(rng);
    event[50] = normal(rng);
    event[51] = normal(rng);
    // Labels go by position: with nsig at 250, events 0 to 249 get 1 and the rest get -1.
    event[53] = e < c.nsig ? 1.0f : -1.0f;
  }
  // Must follow the event loop, so that the tails match the events just filled.
  copy_event_tails(event_tails);

  // The scan reads as many scores as the header counts add up to; past
  // nevt the scoring leaves 0.0, as here.
  const float factor = c.alpha_sum / static_cast<float>(c.ntree);
  // Reaches two units past both ends of the ladder: 10 trees give -2 to 12. The clamp keeps the
  // upper bound at 2 or more, since a bound below -2 would be invalid for the distribution.
  std::uniform_int_distribution<int32_t> multiple(-2, std::max(c.ntree, 0) + 2);
  std::uniform_int_distribution<int32_t> pick(0, 9);
  for (int32_t e = 0; e < c.nevt; ++e) {
    // With no trees the unit is infinite or NaN, and a multiple of 0 times infinity is NaN, so
    // such cases bring odd scores even without the specials.
    const float on_ladder = static_cast<float>(multiple(rng)) * factor;
    float& s = score_array[e];
    switch (c.scores) {
      case Scores::ladder: s = on_ladder; break;
      // An even chance of one step up or down puts scores just inside and just outside a cut,
      // where a rounding difference would show.
      case Scores::near_ladder: s = std::nextafter(on_ladder, pick(rng) < 5 ? kInf : -kInf); break;
      case Scores::specials: {
        static constexpr float values[] = {kNaN, kInf, -kInf, 0.0f, -0.0f};
        // Draws 0 to 4 pick one special value each and 5 to 9 keep the multiple, so about half the
        // scores stay on the ladder.
        const int32_t p = pick(rng);
        s = p < 5 ? values[p] : on_ladder;
        break;
      }
      case Scores::spread: s = normal(rng) * 50.0f; break;
    }
  }
  // Replaces only the leading scores; events beyond the list keep their generated ones.
  for (size_t e = 0; e < c.explicit_scores.size(); ++e) score_array[e] = c.explicit_scores[e];
}

struct ScanOutput {
  std::string text;
  std::vector<NtupleRow> rows;
};

ScanOutput run_scan(CutScan scan, int32_t ntree) {
  // The recorder's rows are global, so those of the previous scan must go before this one starts,
  // and this scan's are copied out before the next clears them.
  hbook_rows().clear();
  ScanOutput out;
  out.text = capture_stdout([&] { scan(ntree, score_array); });
  out.rows = hbook_rows();
  return out;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ScanCase.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class CheckPurityDiff : public ::testing::TestWithParam<ScanCase> {};

TEST_P(CheckPurityDiff, SameLinesAndRows) {
  const ScanCase& c = GetParam();
  fill_scan_case(c);
  const ScanOutput want = run_scan(reference_check_purity, c.ntree);
  // The lambda gives check_purity the two-argument shape run_scan calls. It needs no capture
  // because event_tails has static storage.
  const ScanOutput got = run_scan(
      [](const int32_t& ntree, const float* score) { check_purity(ntree, score, event_tails); },
      c.ntree);
  EXPECT_EQ(want.text, got.text);
  // Stops on unequal counts, because the loop below indexes both lists up to the size of the
  // first.
  ASSERT_EQ(want.rows.size(), got.rows.size());
  for (size_t r = 0; r < want.rows.size(); ++r)
    ASSERT_EQ(want.rows[r], got.rows[r]) << "row " << r + 1 << " of ntuple " << want.rows[r].id;
}

// Leaves the counts at their defaults: 500 events, 250 signal and 250 background.
ScanCase scan_case(std::string name, int32_t ntree, float alpha_sum, Scores scores) {
  ScanCase c;
  c.name = std::move(name);
  c.ntree = ntree;
  c.alpha_sum = alpha_sum;
  c.scores = scores;
  return c;
}

// Works on its own copy, so a case can be adjusted inside the Values list.
ScanCase with(ScanCase c, auto change) {
  change(c);
  return c;
}

// The names become gtest parameter names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckPurityDiff,
    ::testing::Values(with(scan_case("worked_example", 10, 5.0f, Scores::ladder),
                           [](ScanCase& c) {
                             // With a unit of 0.5, the scores 3.0, 1.0 and 0.5 sit exactly on
                             // multiples 6, 2 and 1, and -1.0 lies below them all. The first two
                             // belong to signal events.
                             c.nevt = 4;
                             c.nsig = 2;
                             c.nbkgd = 2;
                             c.explicit_scores = {3.0f, 1.0f, 0.5f, -1.0f};
                           }),
                      // 10 x factor lies just above 1.0: a score of exactly 1.0 fails it.
                      with(scan_case("unrounded_threshold_product", 10, 1.0f, Scores::ladder),
                           [](ScanCase& c) {
                             // The unit is 0.1f, and ten times it is about 1.0000000149 in double
                             // but rounds to 1.0 in float, so a scan that rounded the product
                             // would let 1.0 pass. The other 496 events keep ladder scores.
                             c.explicit_scores = {1.0f, 1.0f, 0.9f, 1.0f};
                           }),
                      scan_case("ladder_10", 10, 5.0f, Scores::ladder),
                      scan_case("ladder_1000", 1000, 612.375f, Scores::ladder),
                      scan_case("near_ladder_1000", 1000, 523.7151f, Scores::near_ladder),
                      scan_case("near_ladder_20", 20, 13.1f, Scores::near_ladder),
                      scan_case("spread_1000", 1000, 800.0f, Scores::spread),
                      // A ladder longer than the one-pass count takes: sorted scores.
                      scan_case("near_ladder_5000", 5000, 3127.3f, Scores::near_ladder),
                      scan_case("negative_ladder_5000", 5000, -2713.9f, Scores::specials),
                      scan_case("specials_30", 30, 21.5f, Scores::specials),
                      // Thresholds that go down, or are not finite.
                      scan_case("negative_sum", 20, -37.5f, Scores::near_ladder),
                      scan_case("negative_sum_specials", 40, -11.25f, Scores::specials),
                      scan_case("sum_infinite", 10, kInf, Scores::specials),
                      scan_case("sum_minus_infinite", 10, -kInf, Scores::specials),
                      scan_case("sum_nan", 10, kNaN, Scores::specials),
                      scan_case("sum_zero", 10, 0.0f, Scores::specials),
                      scan_case("sum_minus_zero", 10, -0.0f, Scores::specials),
                      scan_case("sum_subnormal", 10, 1.0e-40f, Scores::near_ladder),
                      // Tree counts the scoring never passes.
                      scan_case("ntree_0", 0, 2.5f, Scores::specials),
                      scan_case("ntree_0_sum_0", 0, 0.0f, Scores::specials),
                      scan_case("ntree_7", 7, 3.5f, Scores::ladder),
                      scan_case("ntree_13", 13, -6.5f, Scores::ladder),
                      scan_case("ntree_negative", -3, 1.5f, Scores::ladder),
                      // Header counts.
                      with(scan_case("no_signal", 10, 5.0f, Scores::ladder),
                           [](ScanCase& c) { c.nsig = 0; }),
                      with(scan_case("no_background", 10, 5.0f, Scores::ladder),
                           [](ScanCase& c) { c.nbkgd = 0; }),
                      with(scan_case("counts_beyond_events", 20, 9.0f, Scores::ladder),
                           [](ScanCase& c) {
                             // The counts add up to 800 for 500 events, so 300 of the scores read
                             // are the zeros past the end.
                             c.nsig = 400;
                             c.nbkgd = 400;
                           }),
                      with(scan_case("signal_beyond_count", 10, 5.0f, Scores::ladder),
                           [](ScanCase& c) {
                             // The sum is 200 while 300 events carry the signal label, so the
                             // scores read are all signal.
                             c.nsig = 300;
                             c.nbkgd = -100;
                           }),
                      with(scan_case("nothing_counted", 10, 5.0f, Scores::ladder),
                           [](ScanCase& c) {
                             // 500 events are filled, but the counts add up to 0.
                             c.nsig = 0;
                             c.nbkgd = 0;
                           }),
                      with(scan_case("no_events", 10, 5.0f, Scores::ladder),
                           [](ScanCase& c) {
                             c.nevt = 0;
                             c.nsig = 0;
                             c.nbkgd = 0;
                           }),
                      with(scan_case("all_nan", 10, 5.0f, Scores::ladder),
                           [](ScanCase& c) { c.explicit_scores = std::vector<float>(500, kNaN); })),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace bdt::test
