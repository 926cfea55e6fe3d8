/*
 * Runs a single TreeChecker over the node tables of model k, tree by tree, and returns the first
 * problem it reports.
 */
#include "input/model_check.h"
#include "state/analysis_state.h"

namespace bdt {

std::optional<ModelProblem> check_model(int32_t k) {
  const int32_t tree_num = headinfo.tree_num[k - 1];
  const int32_t leaf_num = headinfo.leaf_num[k - 1];
  // Clamped to 0..kMaxNodes, since a negative count would cast to a huge span length; check()
  // still gets the unclamped leaf_num.
  const auto records = static_cast<size_t>(leaf_num < 0           ? 0
                                           : leaf_num > kMaxNodes ? kMaxNodes
                                                                  : leaf_num);
  TreeChecker checker;
  for (int32_t t = 1; t <= tree_num; ++t) {
    const TreeLinks links{{treeinfo.next_lt[k - 1][t - 1], records},
                          {treeinfo.next_ge[k - 1][t - 1], records},
                          {treeinfo.cut_var[k - 1][t - 1], records}};
    if (auto problem = checker.check(t, leaf_num, links)) return problem;
  }
  return std::nullopt;
}

}  // namespace bdt
