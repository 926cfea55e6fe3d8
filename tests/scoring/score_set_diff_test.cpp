// The production scoring against the straightforward one: the state every
// scan sees, and the state at the end, must agree bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "scoring/score_set.h"
#include "state/analysis_state.h"
#include "tests/reference/reference_scoring.h"
#include "tests/scoring/random_case.h"

namespace bdt::test {
namespace {

// What scoring leaves where a scan, or the end of the run, can see it.
struct Observed {
  int32_t ntree = 0;
  uint32_t alpha_sum = 0;
  std::vector<float> scores;
  std::vector<int32_t> votes;
};

std::vector<Observed>* observed = nullptr;

Observed observe(int32_t ntree) {
  Observed o;
  o.ntree = ntree;
  o.alpha_sum = std::bit_cast<uint32_t>(alphadat.alpha_sum);
  o.scores.assign(tree_combined, tree_combined + kMaxEvents);
  o.votes.assign(&tree_index[0][0], &tree_index[0][0] + kMaxSets * kMaxEvents);
  return o;
}

void record_scan(const int32_t& ntree, const float* score) {
  EXPECT_EQ(score, tree_combined);
  observed->push_back(observe(ntree));
}

// The scoring arrays start out dirty: whatever the run must clear, it must
// clear itself.
void dirty_scoring_state() {
  for (int32_t i = 0; i < kMaxEvents; ++i) tree_combined[i] = 3.25f;
  for (auto& column : tree_index)
    for (int32_t& v : column) v = 7;
  alphadat.alpha_sum = 0.0f;
}

template <typename Run>
std::vector<Observed> run_observed(int32_t set, Run run) {
  std::vector<Observed> seen;
  observed = &seen;
  dirty_scoring_state();
  run(set);
  seen.push_back(observe(-1));  // the end of the run
  observed = nullptr;
  return seen;
}

void expect_same(const std::vector<Observed>& want, const std::vector<Observed>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t c = 0; c < want.size(); ++c) {
    SCOPED_TRACE(want[c].ntree < 0 ? std::string("end of run")
                                   : "scan after tree " + std::to_string(want[c].ntree));
    EXPECT_EQ(want[c].ntree, got[c].ntree);
    EXPECT_EQ(want[c].alpha_sum, got[c].alpha_sum);
    for (int32_t i = 0; i < kMaxEvents; ++i) {
      if (std::bit_cast<uint32_t>(want[c].scores[size_t(i)]) !=
          std::bit_cast<uint32_t>(got[c].scores[size_t(i)])) {
        ADD_FAILURE() << "tree_combined(" << i + 1 << "): " << want[c].scores[size_t(i)]
                      << " wanted, " << got[c].scores[size_t(i)] << " found";
        break;
      }
    }
    EXPECT_TRUE(want[c].votes == got[c].votes) << "tree_index differs";
  }
}

std::vector<const BlockKernels*> kernel_forms() {
  std::vector<const BlockKernels*> forms{&portable_kernels()};
  if (avx2_kernels()) forms.push_back(avx2_kernels());
  return forms;
}

// Scores set k every way the production scoring can, each way against `want`.
void expect_every_way(int32_t k, const std::vector<Observed>& want) {
  static const char* const form_name[] = {"narrowest cuts", "16-bit ranks", "float values"};
  for (const BlockKernels* kernels : kernel_forms()) {
    for (const CutForm form : {CutForm::narrowest, CutForm::ranks, CutForm::values}) {
      SCOPED_TRACE(
          std::string(kernels == &portable_kernels() ? "portable kernels, " : "AVX2 kernels, ") +
          form_name[static_cast<int>(form)]);
      const auto got = run_observed(
          k, [kernels, form](int32_t set) { score_set_with(set, record_scan, *kernels, form); });
      expect_same(want, got);
    }
  }
}

class ScoreSetDiff : public ::testing::TestWithParam<RandomCase> {};

TEST_P(ScoreSetDiff, EveryScanAndTheEndSeeTheStraightforwardState) {
  const RandomCase& c = GetParam();
  fill_case(c);
  expect_every_way(c.set,
                   run_observed(c.set, [](int32_t k) { reference_score_set(k, record_scan); }));
}

RandomCase make_case(std::string name, uint64_t seed, int32_t trees, int32_t events) {
  RandomCase c;
  c.name = std::move(name);
  c.seed = seed;
  c.trees = trees;
  c.events = events;
  c.nsig = events / 2;
  c.nbkgd = events - events / 2;
  return c;
}

RandomCase with(RandomCase c, auto change) {
  change(c);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreSetDiff,
    ::testing::Values(
        make_case("plain", 1, 30, 1000),
        // Partial blocks of events, and exactly full ones.
        make_case("events_1", 2, 10, 1), make_case("events_63", 3, 10, 63),
        make_case("events_64", 4, 20, 64), make_case("events_65", 5, 10, 65),
        make_case("events_191", 6, 20, 191),
        // A run of blocks and a second one of three, the last short.
        make_case("blocks_19", 31, 20, 1200),
        // Groups that reach no scan, and more than one pass over the events.
        make_case("trees_25", 7, 25, 300), make_case("trees_9", 8, 9, 300),
        make_case("trees_0", 9, 0, 300), make_case("trees_1000", 10, 1000, 130),
        make_case("trees_237", 11, 237, 70),
        with(make_case("small_trees", 12, 40, 500), [](RandomCase& c) { c.leaf_num = 3; }),
        with(make_case("odd_leaf_num", 13, 30, 500), [](RandomCase& c) { c.leaf_num = 20; }),
        with(make_case("special_values", 14, 50, 2000),
             [](RandomCase& c) { c.special_values = true; }),
        with(make_case("shared_nodes", 15, 60, 700), [](RandomCase& c) { c.shared_nodes = true; }),
        with(make_case("mixed_weights", 16, 50, 700),
             [](RandomCase& c) { c.weights = Weights::mixed; }),
        with(make_case("nonfinite_weights", 17, 80, 700),
             [](RandomCase& c) {
               c.weights = Weights::nonfinite;
               c.special_values = true;
             }),
        with(make_case("set_2", 18, 30, 400), [](RandomCase& c) { c.set = 2; }),
        with(make_case("counts_beyond_events", 19, 20, 300),
             [](RandomCase& c) {
               c.nsig = 250;
               c.nbkgd = 250;
             }),
        make_case("no_events", 20, 30, 0)),
    [](const auto& case_info) { return case_info.param.name; });

// Weights that are infinite or NaN, in an order where scores become NaN
// before a NaN weight arrives: which NaN each score ends up holding (sign
// and payload reach the ntuple) must not change either.
TEST(ScoreSet, NonFiniteWeightsGiveTheSameNaNs) {
  fill_case(make_case("nonfinite", 22, 20, 300));
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float weights[] = {inf,  0.5f, -inf, 0.25f,    -nan,    -0.75f,  nan,
                           1.0f, inf,  2.0f, -0.0f,    3.0e38f, 3.0e38f, -inf,
                           nan,  0.5f, -nan, -3.0e38f, 1.0f,    0.0f};
  std::copy(std::begin(weights), std::end(weights), alphadat.alpha[0]);
  expect_every_way(1, run_observed(1, [](int32_t k) { reference_score_set(k, record_scan); }));
}

// With no events the reader does not check the model, so scoring must not
// walk it: the run ends and only alpha_sum moves.
TEST(ScoreSet, NoEventsNeverTouchesAnUncheckedModel) {
  fill_case(make_case("broken", 21, 0, 0));
  fill_broken_model(1, 30);
  expect_every_way(1, run_observed(1, [](int32_t k) { reference_score_set(k, record_scan); }));
}

// Chains of 88 splits on word 1, every cut different. With 1000 trees the
// 88,000 cuts of the column are more than 16-bit ranks hold, and every form
// falls back to float values; with 30 trees the 2640 cuts of a pass are more
// than byte ranks hold, and the narrowest form falls back to 16-bit ranks.
class TooManyCuts : public ::testing::TestWithParam<int32_t> {};

TEST_P(TooManyCuts, TheFormsFallBack) {
  const int32_t trees = GetParam();
  RandomCase c = make_case("many_cuts", 23, trees, 100);
  fill_case(c);
  const int32_t last = kMaxNodes;  // a terminal record
  for (int32_t t = 0; t < trees; ++t) {
    for (int32_t n = 1; n < last; ++n) {
      const auto i = static_cast<size_t>(n - 1);
      treeinfo.cut_var[0][t][i] = 1;
      treeinfo.cut_value[0][t][i] = static_cast<float>(t * kMaxNodes + n) - 0.5f;
      treeinfo.next_lt[0][t][i] = n + 1 < last ? n + 1 : last;
      treeinfo.purity_lt[0][t][i] = n + 1 < last ? 0.9f : 0.1f;
      treeinfo.next_ge[0][t][i] = last;
      treeinfo.purity_ge[0][t][i] = n % 2 ? 0.1f : 0.9f;
    }
    treeinfo.next_lt[0][t][last - 1] = 0;
  }
  for (int32_t e = 0; e < c.events; ++e)
    inputdat.evt_var[e][0] = static_cast<float>(e * (trees * kMaxNodes / c.events));
  expect_every_way(1, run_observed(1, [](int32_t k) { reference_score_set(k, record_scan); }));
}

INSTANTIATE_TEST_SUITE_P(Trees, TooManyCuts, ::testing::Values(kMaxTrees, 30));

}  // namespace
}  // namespace bdt::test
