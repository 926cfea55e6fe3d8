// Generated trees are ones bdteval can walk safely, and together they
// separate the generated signal from the generated background.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "model_text.h"
#include "tools/gen/generate.h"

namespace {

using bdt::gen::test::Node;
using bdt::gen::test::ReadModel;

bool is_zero_record(const Node& n) {
  return n.purity_ge == 0 && n.purity_lt == 0 && n.next_ge == 0 && n.next_lt == 0 &&
         n.cut_var == 0 && n.cut_value == 0;
}

struct ModelCase {
  unsigned long long seed;
  int trees;
  int nodes;
  double purity_cut;
  bool epsilon;
};

std::string name_of(const ModelCase& c) {
  return "seed" + std::to_string(c.seed) + "_trees" + std::to_string(c.trees) + "_nodes" +
         std::to_string(c.nodes) + (c.epsilon ? "_eps" : "_ada");
}

void PrintTo(const ModelCase& c, std::ostream* os) { *os << name_of(c); }

bdt::gen::Options options_for(const ModelCase& c, int events_per_class) {
  bdt::gen::Options o;
  o.seed = c.seed;
  o.trees = c.trees;
  o.nodes = c.nodes;
  o.purity_cut = c.purity_cut;
  o.epsilon_boost = c.epsilon;
  o.signal = events_per_class;
  o.background = events_per_class;
  return o;
}

const ModelCase kModels[] = {
    {1, 100, 89, 0.5, false}, {2, 30, 89, 0.5, true}, {3, 40, 3, 0.5, false},
    {4, 20, 10, 0.3, false},  {5, 60, 50, 0.7, true}, {6, 0, 89, 0.5, false},
};

class TreeInvariants : public ::testing::TestWithParam<ModelCase> {};
class TreeSeparation : public ::testing::TestWithParam<ModelCase> {};

// From node 1 every walk meets a terminal node without leaving 1..leaf_num
// or entering a record twice; split nodes cut on variables 1..52 with
// purities in [0, 1]; records no walk reaches are all zero.
TEST_P(TreeInvariants, EveryWalkEndsAtATerminalNode) {
  const ModelCase& c = GetParam();
  const ReadModel m = bdt::gen::test::read_model(bdt::gen::generate(options_for(c, 1)).treeindex);
  ASSERT_EQ(m.tree_num, c.trees);
  ASSERT_EQ(m.leaf_num, c.nodes);

  for (int t = 1; t <= m.tree_num; ++t) {
    EXPECT_GT(m.weights[static_cast<std::size_t>(t - 1)], 0.0) << "tree " << t;
    ASSERT_NE(m.node(t, 1).next_lt, 0) << "tree " << t << ": root not split";

    std::vector<bool> reached(static_cast<std::size_t>(m.leaf_num) + 1, false);
    std::vector<int> todo{1};
    reached[1] = true;
    while (!todo.empty()) {
      const int n = todo.back();
      todo.pop_back();
      const Node& nd = m.node(t, n);
      if (nd.next_lt == 0) {
        EXPECT_TRUE(is_zero_record(nd)) << "tree " << t << " terminal node " << n;
        continue;
      }
      EXPECT_GE(nd.cut_var, 1) << "tree " << t << " node " << n;
      EXPECT_LE(nd.cut_var, 52) << "tree " << t << " node " << n;
      for (double p : {nd.purity_ge, nd.purity_lt}) {
        EXPECT_GE(p, 0.0) << "tree " << t << " node " << n;
        EXPECT_LE(p, 1.0) << "tree " << t << " node " << n;
      }
      for (int next : {nd.next_lt, nd.next_ge}) {
        ASSERT_GE(next, 1) << "tree " << t << " node " << n;
        ASSERT_LE(next, m.leaf_num) << "tree " << t << " node " << n;
        ASSERT_FALSE(reached[static_cast<std::size_t>(next)])
            << "tree " << t << ": node " << next << " entered twice";
        reached[static_cast<std::size_t>(next)] = true;
        todo.push_back(next);
      }
    }
    for (int n = 1; n <= m.leaf_num; ++n) {
      if (!reached[static_cast<std::size_t>(n)]) {
        EXPECT_TRUE(is_zero_record(m.node(t, n))) << "tree " << t << " unused record " << n;
      }
    }
    if (HasFailure()) return;  // the first bad tree says enough
  }
}

// Score every generated test event with the generated trees: a randomly
// chosen signal event must nearly always outscore a background event.
TEST_P(TreeSeparation, SignalOutscoresBackground) {
  const ModelCase& c = GetParam();
  const auto files = bdt::gen::generate(options_for(c, 300));
  const ReadModel m = bdt::gen::test::read_model(files.treeindex);
  const auto events = bdt::gen::test::read_events(files.test);

  std::vector<double> sig, bkg;
  for (std::size_t i = 0; i < events.events.size(); ++i)
    (static_cast<int>(i) < events.nsig ? sig : bkg)
        .push_back(bdt::gen::test::score(m, events.events[i]));

  double wins = 0;  // pairs ordered correctly; ties count half
  for (double s : sig)
    for (double b : bkg) wins += s > b ? 1.0 : s == b ? 0.5 : 0.0;
  const double auc = wins / (static_cast<double>(sig.size()) * static_cast<double>(bkg.size()));
  EXPECT_GT(auc, 0.85);
  EXPECT_LT(auc, 0.9999) << "classes so far apart that the cut scan is trivial";
}

// Cuts are not confined to a few variables.
TEST(TreeVariables, CutsSpreadOverTheVariables) {
  const ReadModel m = bdt::gen::test::read_model(bdt::gen::generate(bdt::gen::Options{}).treeindex);
  std::set<int> used;
  for (const Node& nd : m.nodes)
    if (nd.next_lt != 0) used.insert(nd.cut_var);
  EXPECT_GE(used.size(), 40u);
}

auto case_name(const ::testing::TestParamInfo<ModelCase>& info) { return name_of(info.param); }

INSTANTIATE_TEST_SUITE_P(Models, TreeInvariants, ::testing::ValuesIn(kModels), case_name);
// The same models without the empty one, which has nothing to score with.
INSTANTIATE_TEST_SUITE_P(Models, TreeSeparation, ::testing::ValuesIn(kModels, kModels + 5),
                         case_name);

}  // namespace
