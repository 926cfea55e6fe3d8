#include "tools/bdtmodel/model_summary.h"

#include <bdteval/model.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/bdtmodel/tree_dot.h"

namespace bdt::modelview {
namespace {

// Tree 1: record 1 (x3) to record 2 (x7) and record 4 (terminal); both
// branches of record 2 enter record 4; record 3 is never entered.
// Tree 2: record 1 (x3) to records 2 and 3, both terminal; record 4 unused,
// though it names x9 and a branch.
Model two_trees() {
  Model::Header h{};
  h.leaf_num = 4;
  h.tree_num = 2;
  h.purity_cut = 0.5f;
  std::vector<Model::Node> nodes = {
      {0.9f, 0.1f, 4, 2, 3, 0.5f},
      {0.7f, 0.2f, 4, 4, 7, 1.5f},
      {},
      {},
      {0.6f, 0.4f, 3, 2, 3, 2.5f},
      {},
      {},
      {0.f, 0.f, 1, 1, 9, 0.f},
  };
  return Model::from_records(h, {0.25f, std::numeric_limits<float>::quiet_NaN()}, nodes);
}

TEST(ModelSummary, RecordsDepthsVariablesWeights) {
  const ModelSummary s = summarize(two_trees());
  EXPECT_EQ(s.trees, 2);
  EXPECT_EQ(s.records, 8);
  EXPECT_EQ(s.reachable_records, 3 + 3);
  EXPECT_EQ(s.split_records, 2 + 1);
  EXPECT_EQ(s.terminal_records, 1 + 2);
  EXPECT_EQ(s.unreachable_records, 1 + 1);
  // Tree 1 ends one walk after 1 comparison and two after 2; tree 2 two after 1.
  EXPECT_EQ(s.walk_ends_by_depth, (std::vector<uint64_t>{0, 3, 2}));
  EXPECT_EQ(s.splits[2], 2);
  EXPECT_EQ(s.splits[6], 1);
  EXPECT_EQ(s.splits[8], 0);                      // only an unreachable record names x9
  EXPECT_TRUE(std::isnan(s.weighted_splits[2]));  // 0.25 + NaN
  EXPECT_EQ(s.weighted_splits[6], 0.25);
  EXPECT_EQ(s.unused_variables.size(), 50u);
  EXPECT_TRUE(std::isnan(s.weight_sum));
  EXPECT_EQ(s.weight_first, 0.25f);
  EXPECT_TRUE(std::isnan(s.weight_last));
  EXPECT_EQ(s.weight_min, 0.25f);  // NaN left out
  EXPECT_EQ(s.weight_max, 0.25f);
  const auto by_splits = feature_importance(s, ImportanceKind::splits);
  EXPECT_EQ(by_splits[2], 2.0);
  EXPECT_EQ(feature_importance(s, ImportanceKind::weight)[6], 0.25);
}

TEST(TreeDot, SplitsOnceLeavesPerBranchColouredByVote) {
  const std::string dot = tree_dot(two_trees(), 1);
  EXPECT_NE(dot.find("r1 [label=\"record 1\\nx3 < 0.5\\npurity < 0.1, >= 0.9\"]"),
            std::string::npos)
      << dot;
  EXPECT_NE(dot.find("r1 -> r2 [label=\"< (0.1)\"]"), std::string::npos) << dot;
  // Record 4 is entered by three branches: three leaves, two voting +1.
  size_t plus = 0, minus = 0;
  for (size_t at = 0; (at = dot.find("vote +1", at)) != std::string::npos; ++at) ++plus;
  for (size_t at = 0; (at = dot.find("vote -1", at)) != std::string::npos; ++at) ++minus;
  EXPECT_EQ(plus, 2u);
  EXPECT_EQ(minus, 1u);
  EXPECT_EQ(dot.find("record 3"), std::string::npos);
  EXPECT_THROW(tree_dot(two_trees(), 3), std::out_of_range);
}

}  // namespace
}  // namespace bdt::modelview
