// Model::score against the straightforward walk over generated models: NaN
// and infinite values, cuts and weights, values on the cuts, trees of three
// records, several passes and segments of trees, tree counts that split the
// groups of ten; and the same result on any number of threads.
#include <bdteval/model.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <ostream>
#include <vector>

#include "scoring/nan_order.h"
#include "state/analysis_state.h"
#include "tests/model/model_from_tables.h"
#include "tests/reference/reference_scoring.h"
#include "tests/scoring/random_case.h"

namespace bdt {
namespace {

using test::RandomCase;
using test::Weights;

// The score of every event (1-based rows of evt_var) after every tree of
// set 1 taken `repeat` times over.
std::vector<std::vector<float>> reference_scores(int32_t repeat = 1) {
  // after[t] holds the scores after t trees, and after[0] is all zeros. Each row is built from the
  // one before it, so any stage can be looked up afterwards.
  const int32_t set_trees = headinfo.tree_num[0], trees = set_trees * repeat;
  const int32_t nevt = testinfo.nevt_test;
  std::vector<std::vector<float>> after(static_cast<size_t>(trees) + 1,
                                        std::vector<float>(static_cast<size_t>(nevt), 0.0f));
  for (int32_t t = 1; t <= trees; ++t)
    for (int32_t i = 1; i <= nevt; ++i) {
      // Maps a repeated tree back to its 1-based number in the set: with 410 trees, t = 411 is
      // tree 1 again.
      const int32_t u = (t - 1) % set_trees + 1;
      // The comparison is strict, so a purity equal to the cut votes -1, and so does a NaN purity.
      const float vote = test::reference_walk_tree(1, u, i) > headinfo.purity_cut[0] ? 1.0f : -1.0f;
      const auto e = static_cast<size_t>(i - 1);
      // The new vote is the first operand and the running sum the second. Keep that order: results
      // are compared as bits, and with NaN operands the order can decide which NaN comes out.
      after[static_cast<size_t>(t)][e] =
          first_nan_sum(vote * alphadat.alpha[0][u - 1], after[static_cast<size_t>(t) - 1][e]);
    }
  return after;
}

std::vector<float> score(const Model& model, const std::vector<int32_t>& stages, int threads) {
  const auto n = static_cast<size_t>(testinfo.nevt_test);
  // Scores lie event by event, one for each stage. The -1 filling keeps an unwritten slot from
  // passing as the 0 expected after no trees.
  std::vector<float> out(n * stages.size(), -1.0f);
  model.score(&inputdat.evt_var[0][0], n, kEventWords, stages, out.data(), threads);
  return out;
}

void expect_reference(const Model& model, const std::vector<int32_t>& stages, int threads,
                      int32_t repeat = 1) {
  const auto expected = reference_scores(repeat);
  const std::vector<float> out = score(model, stages, threads);
  const auto n = static_cast<size_t>(testinfo.nevt_test);
  // With three stages, event 2 and stage 1, both counted from 0, are at out[2 * 3 + 1] = out[7].
  // Comparing bits lets a NaN equal the same NaN and tells 0 from -0.
  for (size_t j = 0; j < stages.size(); ++j)
    for (size_t e = 0; e < n; ++e)
      ASSERT_EQ(std::bit_cast<uint32_t>(out[e * stages.size() + j]),
                std::bit_cast<uint32_t>(expected[static_cast<size_t>(stages[j])][e]))
          << "after " << stages[j] << " trees, event " << e + 1;
}

struct Shape {
  RandomCase random;
  int32_t repeat = 1;  // the set's trees taken this many times over
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of the
// object's raw bytes.
inline void PrintTo(const Shape& c, std::ostream* os) { *os << c.random.name; }

// An odd number of events gives the extra one to nbkgd, so nsig and nbkgd always add up to events:
// 7 becomes 3 and 4.
Shape shape(std::string name, uint64_t seed, int32_t trees, int32_t leaf_num, int32_t events,
            bool special, bool shared, Weights weights, int32_t repeat = 1) {
  RandomCase c;
  c.name = std::move(name);
  c.seed = seed;
  c.trees = trees;
  c.leaf_num = leaf_num;
  c.events = events;
  c.nsig = events / 2;
  c.nbkgd = events - events / 2;
  c.special_values = special;
  c.shared_nodes = shared;
  c.weights = weights;
  return {c, repeat};
}

// 23 and 25 trees leave a group of ten incomplete. The last shape takes 410 trees three times,
// 1230 in all.
std::vector<Shape> cases() {
  return {
      shape("plain", 1, 30, 89, 300, false, false, Weights::positive),
      shape("special_values", 2, 25, 89, 1500, true, false, Weights::mixed),
      shape("nonfinite_weights", 3, 40, 31, 700, true, true, Weights::nonfinite),
      shape("three_records", 4, 23, 3, 130, true, false, Weights::mixed),
      shape("several_passes", 5, 430, 15, 200, true, true, Weights::mixed),
      shape("several_segments", 6, 410, 7, 70, true, false, Weights::mixed, 3),
  };
}

// Every tree count, ascending, then a few out of order and repeated.
std::vector<int32_t> stages_of(int32_t trees) {
  // For 30 trees this is 0 to 30 and then 10, 1 and 30, which makes 34 stages; the tail checks
  // that stages need be neither sorted nor distinct.
  std::vector<int32_t> stages;
  for (int32_t t = 0; t <= trees; ++t) stages.push_back(t);
  stages.push_back(trees / 3);
  stages.push_back(1);
  stages.push_back(trees);
  return stages;
}

class Scores : public ::testing::TestWithParam<Shape> {};

TEST_P(Scores, EqualTheStraightforwardWalkAfterEveryTree) {
  // fill_case must run first: the model and the reference scores are both taken from the tables it
  // fills.
  test::fill_case(GetParam().random);
  const int32_t repeat = GetParam().repeat;
  const Model model = test::model_of_set1(0, repeat);
  expect_reference(model, stages_of(model.n_trees()), 1, repeat);
}

TEST_P(Scores, EqualTheStraightforwardWalkForTreesBeyondTheTables) {
  test::fill_case(GetParam().random);
  const int32_t repeat = GetParam().repeat;
  // The padding brings each tree to kMaxNodes + 5 records whatever the shape's leaf_num. No branch
  // leads to the added records, so the reference walk over the unpadded tables still gives the
  // right scores.
  const Model model = test::model_of_set1(kMaxNodes + 5 - headinfo.leaf_num[0], repeat);
  ASSERT_GT(model.nodes_per_tree(), kMaxNodes);
  expect_reference(model, {0, 1, model.n_trees() / 2, model.n_trees()}, 1, repeat);
}

// The shape's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Generated, Scores, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return p.param.random.name; });

TEST(ScoreThreads, AnyThreadCountGivesTheSameScores) {
  test::fill_case(shape("threads", 7, 60, 89, 9000, true, true, Weights::mixed).random);
  const Model model = test::model_of_set1();
  const std::vector<int32_t> stages = {10, 33, 60};
  const std::vector<float> one = score(model, stages, 1);
  // Each thread count must reproduce the single-threaded scores byte for byte, NaNs included;
  // memcmp is used because NaN never equals itself as a float.
  for (const int threads : {2, 7, 0}) {
    const std::vector<float> many = score(model, stages, threads);
    ASSERT_EQ(0, std::memcmp(one.data(), many.data(), one.size() * sizeof(float)))
        << threads << " threads";
  }
  // The runs so far are compared with one another; this ties them to the reference walk as well.
  expect_reference(model, stages, 7);
}

TEST(ScoreArguments, AreChecked) {
  test::fill_case(shape("arguments", 8, 12, 9, 10, false, false, Weights::positive).random);
  const Model model = test::model_of_set1();
  float out[10 * 2];
  // The model has 12 trees, so stage 13 is one too many, and one bad stage is enough to refuse the
  // call even though stage 1 is valid.
  const int32_t beyond[] = {1, 13};
  EXPECT_THROW(model.score(&inputdat.evt_var[0][0], 10, kEventWords, beyond, out),
               std::invalid_argument);
  const int32_t negative[] = {-1};
  EXPECT_THROW(model.score(&inputdat.evt_var[0][0], 10, kEventWords, negative, out),
               std::invalid_argument);
  EXPECT_THROW(model.score(&inputdat.evt_var[0][0], 10, 51, out), std::invalid_argument);
  // With no events a null pointer is accepted, and the call must not throw.
  model.score(nullptr, 0, Model::kValues, out);  // no events: nothing to do
}

}  // namespace
}  // namespace bdt
