#include "input/model_check.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "state/analysis_state.h"
#include "state/clear.h"

namespace bdt {
namespace {

struct Node {
  int32_t next_ge, next_lt, cut_var;
};

// Tree 1 of set 1 from node records; all other records zero.
void set_tree(int32_t leaf_num, std::initializer_list<Node> nodes) {
  clear_block(treeinfo);
  headinfo.tree_num[0] = 1;
  headinfo.leaf_num[0] = leaf_num;
  int m = 0;
  for (const Node& n : nodes) {
    treeinfo.next_ge[0][0][m] = n.next_ge;
    treeinfo.next_lt[0][0][m] = n.next_lt;
    treeinfo.cut_var[0][0][m] = n.cut_var;
    ++m;
  }
}

TEST(ModelCheck, AcceptsWellFormedTreesAndIgnoresUnreachableJunk) {
  // 1 splits into 2 (split) and 3 (leaf); 2 into 4 and 5; record 6 is junk.
  set_tree(6, {{3, 2, 1}, {5, 4, 52}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {999, -4, 77}});
  EXPECT_FALSE(check_model(1));
  // A leaf's own next_ge plays no part.
  set_tree(3, {{3, 2, 1}, {-5, 0, 0}, {1234, 0, 99}});
  EXPECT_FALSE(check_model(1));
  // Two branches may share a daughter; that is no loop.
  set_tree(4, {{2, 2, 7}, {4, 3, 8}, {0, 0, 0}, {0, 0, 0}});
  EXPECT_FALSE(check_model(1));
}

TEST(ModelCheck, RefusesWhatAWalkWouldReach) {
  struct Case {
    const char* what;
    int32_t leaf_num;
    std::initializer_list<Node> nodes;
    int32_t node;
    int field;
  };
  const Case cases[] = {
      {"terminal root", 3, {{2, 0, 1}, {0, 0, 0}, {0, 0, 0}}, 1, 4},
      {"next_ge beyond leaf_num", 3, {{4, 2, 1}, {0, 0, 0}, {0, 0, 0}}, 1, 3},
      {"next_lt negative", 3, {{3, 2, 1}, {3, -1, 5}, {0, 0, 0}}, 2, 4},
      {"split node with next_ge 0", 3, {{3, 2, 1}, {0, 3, 5}, {0, 0, 0}}, 2, 3},
      {"cut_var 0", 3, {{3, 2, 1}, {3, 3, 0}, {0, 0, 0}}, 2, 5},
      {"cut_var 53", 3, {{3, 2, 53}, {0, 0, 0}, {0, 0, 0}}, 1, 5},
      {"loop back to the root", 3, {{3, 2, 1}, {1, 3, 5}, {0, 0, 0}}, 2, 3},
      {"loop between two nodes", 4, {{4, 2, 1}, {3, 4, 5}, {2, 4, 6}, {0, 0, 0}}, 3, 3},
      {"self loop", 3, {{3, 2, 1}, {2, 3, 5}, {0, 0, 0}}, 2, 3},
      {"no node records", 0, {}, 1, 0},
  };
  for (const Case& c : cases) {
    set_tree(c.leaf_num, c.nodes);
    const auto problem = check_model(1);
    ASSERT_TRUE(problem) << c.what;
    EXPECT_EQ(problem->tree, 1) << c.what;
    EXPECT_EQ(problem->node, c.node) << c.what << ": " << problem->what;
    EXPECT_EQ(problem->field, c.field) << c.what << ": " << problem->what;
  }
}

TEST(ModelCheck, DeepestChainOfSplits) {
  // 88 splits in a chain, each with a leaf beside it: node n splits into
  // n + 1 (below) and a shared leaf 89.
  clear_block(treeinfo);
  headinfo.tree_num[0] = 1;
  headinfo.leaf_num[0] = 89;
  for (int m = 0; m < 88; ++m) {
    treeinfo.next_lt[0][0][m] = m + 2;
    treeinfo.next_ge[0][0][m] = 89;
    treeinfo.cut_var[0][0][m] = 1 + m % 52;
  }
  EXPECT_FALSE(check_model(1));
  treeinfo.next_lt[0][0][87] = 1;  // the last split leads back to the root
  EXPECT_TRUE(check_model(1));
}

}  // namespace
}  // namespace bdt
