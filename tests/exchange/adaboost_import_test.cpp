/*
 * Builds small trained trees by hand as parallel arrays, one entry per node, and checks the model
 * that import_adaboost makes of them. Each split must become a record with a less-than cut, the
 * second-class shares of its two sides and the record numbers to go to next. Those numbers count
 * from 1 within each tree, while the records of all trees lie in one array, each tree taking
 * leaf_num of them. Trees that do not fit must be refused with std::invalid_argument.
 */
#include "exchange/adaboost_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace bdt::exchange {
namespace {

// x0 <= 0.5: a leaf of mostly the first class; otherwise a leaf of the second.
TrainedTree stump() {
  TrainedTree t;
  // Node 0 sends events to nodes 1 and 2; a child of -1 marks a leaf.
  t.left = {1, -1, -1};
  t.right = {2, -1, -1};
  t.feature = {0, -2, -2};
  t.threshold = {0.5, -2, -2};
  t.first_class = {10, 8, 2};
  t.second_class = {10, 2, 8};
  return t;
}

ImportResult import(const std::vector<TrainedTree>& trees, int features = 3) {
  std::vector<double> weights(trees.size(), 0.75);
  return import_adaboost({trees, weights, features, {}, 1.0f});
}

TEST(AdaboostImport, AStump) {
  const ImportResult r = import({stump()});
  const ModelContent& m = r.model;
  EXPECT_EQ(m.header.leaf_num, 3);
  EXPECT_EQ(m.header.tree_num, 1);
  EXPECT_EQ(m.header.purity_cut, 0.5f);
  ASSERT_EQ(m.records.size(), 3u);
  const Model::Node& root = m.records[0];
  EXPECT_EQ(root.cut_var, 1);
  // For floats, x <= 0.5 is the same as x < the next float above 0.5.
  EXPECT_EQ(root.cut_value, std::nextafter(0.5f, 1.0f));
  EXPECT_EQ(root.next_lt, 2);
  EXPECT_EQ(root.next_ge, 3);
  // The share of the second class in node 1: 2 / (8 + 2).
  EXPECT_EQ(root.purity_lt, 0.2f);
  EXPECT_EQ(root.purity_ge, 0.8f);
  EXPECT_EQ(m.records[1].next_lt, 0);  // terminal
  EXPECT_EQ(r.cuts, 1u);
  EXPECT_EQ(r.cuts_exact_on_data + r.cuts_nearest, 0u);
  EXPECT_EQ(m.weights, std::vector<float>{0.75f});
}

TEST(AdaboostImport, AleafAloneIsARootWithOneTerminalRecord) {
  TrainedTree leaf;
  leaf.left = {-1};
  leaf.right = {-1};
  leaf.feature = {-2};
  leaf.threshold = {-2};
  leaf.first_class = {1};
  leaf.second_class = {3};
  const ImportResult r = import({stump(), leaf});
  // The stump's three nodes set the size for both trees, so the second tree's root is records[3].
  ASSERT_EQ(r.model.header.leaf_num, 3);
  const Model::Node& root = r.model.records[3];
  // Both ways lead to the same terminal record, so the cut cannot matter; the purity is 3 / (1 +
  // 3) on either side.
  EXPECT_EQ(root.next_lt, 2);
  EXPECT_EQ(root.next_ge, 2);
  EXPECT_EQ(root.purity_lt, 0.75f);
  EXPECT_EQ(root.purity_ge, 0.75f);
  EXPECT_EQ(r.model.records[4].next_lt, 0);
}

// Counts a hair apart: the leaf's purity must still vote as the tree predicts.
TEST(AdaboostImport, LeafPuritiesVoteAsTheTreePredicts) {
  TrainedTree t = stump();
  t.first_class = {2, 0.30000000000000004, 1};
  t.second_class = {2, 0.3000000000000001, 1};  // the second class by a hair, then a tie
  const ImportResult r = import({t});
  // The plain share is so near one half that it would round to 0.5 as a float and turn the vote
  // into a tie.
  EXPECT_GT(r.model.records[0].purity_lt, kImportPurityCut);
  EXPECT_EQ(r.model.records[0].purity_ge, kImportPurityCut);  // a tie predicts the first class
}

TEST(AdaboostImport, Refusals) {
  struct Case {
    const char* what;
    std::vector<TrainedTree> trees;
    int features;
    const char* message;
  };
  TrainedTree far = stump();
  far.left[0] = 7;
  TrainedTree feature = stump();
  feature.feature[0] = 3;
  const Case cases[] = {
      {"53 features", {stump()}, 53, "the model has 53 features; a model file holds 1 to 52"},
      {"a child outside", {far}, 3, "tree 1, node 0: its children are not nodes of the tree"},
      {"a feature outside", {feature}, 3, "tree 1, node 0: it splits on feature 3 of 3"},
  };
  for (const Case& c : cases) {
    try {
      import(c.trees, c.features);
      ADD_FAILURE() << c.what;
    } catch (const std::invalid_argument& e) {
      // Only the start is compared, so a message may go on with more detail.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message)
          << c.what;
    }
  }
}

}  // namespace
}  // namespace bdt::exchange
