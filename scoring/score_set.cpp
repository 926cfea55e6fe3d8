#include "scoring/score_set.h"

#include "output/check_purity.h"
#include "state/analysis_state.h"
#include "state/clear.h"

namespace bdt {

float walk_tree(int32_t k, int32_t t, int32_t i) {
  const float* event = inputdat.evt_var[i - 1];
  const int s = k - 1, tree = t - 1;
  int32_t n = 1;
  float p;
  do {
    const float x = event[treeinfo.cut_var[s][tree][n - 1] - 1];
    const float c = treeinfo.cut_value[s][tree][n - 1];
    if (x < c) {
      p = treeinfo.purity_lt[s][tree][n - 1];
      n = treeinfo.next_lt[s][tree][n - 1];
    } else {
      p = treeinfo.purity_ge[s][tree][n - 1];
      n = treeinfo.next_ge[s][tree][n - 1];
    }
  } while (treeinfo.next_lt[s][tree][n - 1] != 0);
  return p;
}

void score_set(const int32_t& k) {
  const int s = k - 1;
  clear_block(tree_combined);
  const int32_t tree_num = headinfo.tree_num[s];
  const int32_t nevt = testinfo.nevt_test;
  const float purity_cut = headinfo.purity_cut[s];
  for (int32_t t = 1; t <= tree_num; ++t) {
    clear_block(tree_index);
    for (int32_t i = 1; i <= nevt; ++i)
      tree_index[s][i - 1] = walk_tree(k, t, i) > purity_cut ? 1 : -1;
    const float alpha = alphadat.alpha[s][t - 1];
    for (int32_t i = 1; i <= nevt; ++i)
      tree_combined[i - 1] += static_cast<float>(tree_index[s][i - 1]) * alpha;
    alphadat.alpha_sum += alpha;
    if (t % 10 == 0) check_purity(t, tree_combined);
  }
}

}  // namespace bdt
