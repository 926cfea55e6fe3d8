#include "exchange/xgboost_json.h"

#include <bdteval/model.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace bdt::exchange {
namespace {

// One tree: record 1 splits on x3 < 0.5 into record 2 (a split on x7 < NaN)
// and record 4 (terminal); both branches of record 2 enter record 4, with
// purities on either side of the cut; record 3 is never entered.
Model shared_record_model() {
  Model::Header h{};
  h.leaf_num = 4;
  h.tree_num = 1;
  h.purity_cut = 0.5f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Model::Node> nodes = {
      {0.9f, 0.1f, 4, 2, 3, 0.5f},
      {0.7f, 0.2f, 4, 4, 7, nan},
      {0.0f, 0.0f, 0, 0, 0, 0.0f},
      {0.0f, 0.0f, 0, 0, 0, 0.0f},
  };
  return Model::from_records(h, {0.25f}, nodes);
}

std::string array_of(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\":[");
  if (at == std::string::npos) return "missing";
  const size_t start = json.find('[', at) + 1;
  return json.substr(start, json.find(']', start) - start);
}

TEST(XgboostJson, SiblingsTogetherNaNRightLeavesCarryTheVoteTimesTheWeight) {
  const std::string json = xgboost_json(shared_record_model());
  // Breadth first: 0 splits into 1 (<) and 2 (>=, a leaf); 1 into 3 and 4.
  EXPECT_EQ(array_of(json, "left_children"), "1,3,-1,-1,-1");
  EXPECT_EQ(array_of(json, "right_children"), "2,4,-1,-1,-1");
  EXPECT_EQ(array_of(json, "parents"), "2147483647,0,0,1,1");
  EXPECT_EQ(array_of(json, "default_left"), "0,0,0,0,0");
  EXPECT_EQ(array_of(json, "split_indices"), "2,6,0,0,0");
  EXPECT_EQ(array_of(json, "split_conditions"),
            "5.00000000e-01,NaN,2.50000000e-01,-2.50000000e-01,2.50000000e-01");
  EXPECT_NE(json.find("\"num_nodes\":\"5\""), std::string::npos);
  EXPECT_NE(json.find("\"base_score\":\"0E0\""), std::string::npos);
  EXPECT_NE(json.find("\"num_feature\":\"52\""), std::string::npos);
  EXPECT_NE(json.find("\"num_trees\":\"1\""), std::string::npos);
}

// Each record's two branches enter the next record: 2^40 paths to the last.
TEST(XgboostJson, ATreeOfTooManyWalksIsRefused) {
  Model::Header h{};
  h.leaf_num = 41;
  h.tree_num = 1;
  std::vector<Model::Node> nodes(41, Model::Node{0.7f, 0.2f, 0, 0, 1, 0.0f});
  for (int32_t i = 0; i < 40; ++i)
    nodes[static_cast<size_t>(i)].next_ge = nodes[static_cast<size_t>(i)].next_lt = i + 2;
  nodes[40] = Model::Node{};
  try {
    xgboost_json(Model::from_records(h, {1.0f}, nodes));
    ADD_FAILURE() << "exported";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "tree 1: its records are entered by so many walks that xgboost would need more "
                 "than 4194304 nodes");
  }
}

TEST(XgboostJson, NoTrees) {
  Model::Header h{};
  const std::string json = xgboost_json(Model::from_records(h, {}, {}));
  EXPECT_NE(json.find("\"trees\":[]"), std::string::npos);
  EXPECT_NE(json.find("\"num_trees\":\"0\""), std::string::npos);
}

}  // namespace
}  // namespace bdt::exchange
