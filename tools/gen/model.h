#pragma once
// An ensemble of boosted decision trees as treeindex.dat holds it. Every real
// is kept as the single-precision value its written text reads back as.

#include <vector>

namespace bdt::gen {

inline constexpr int kMaxTrees = 1000;
inline constexpr int kMaxNodes = 89;

// One node record. A terminal node has next_lt == 0 and all other fields 0.
// The purity of a daughter sits in its parent's record, per branch.
struct NodeRecord {
  float purity_ge = 0.0f;
  float purity_lt = 0.0f;
  int next_ge = 0;
  int next_lt = 0;
  int cut_var = 0;  // 1..52 in a split node
  float cut_value = 0.0f;
};

struct Model {
  // Free header slots, filled with a record of the training setup.
  float head_r1 = 0.0f;
  float head_r2 = 0.0f;
  int head_i3 = 0, head_i4 = 0, head_i5 = 0, head_i6 = 0, head_i7 = 0;

  int leaf_num = 0;  // records per tree
  int tree_num = 0;
  float eps_boost = 0.0f;
  float ada_boost = 0.0f;
  float purity_cut = 0.0f;
  float boost_mode = 0.0f;  // -1.0 for epsilon boost

  std::vector<float> weights;     // tree_num entries
  std::vector<NodeRecord> nodes;  // tree_num * leaf_num, tree by tree

  const NodeRecord& node(int tree, int n) const  // both 1-based
  {
    return nodes[static_cast<std::size_t>(tree - 1) * static_cast<std::size_t>(leaf_num) +
                 static_cast<std::size_t>(n - 1)];
  }
};

}  // namespace bdt::gen
