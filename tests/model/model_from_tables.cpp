/*
 * Copies the header fields, weights and node records of tree set 1 from the global tables into
 * flat vectors and hands them to Model::from_records, so the tables must be filled first.
 */
#include "tests/model/model_from_tables.h"

#include <vector>

#include "state/analysis_state.h"

namespace bdt::test {

Model model_of_set1(int32_t extra_records, int32_t repeat) {
  const int32_t trees = headinfo.tree_num[0], leaf_num = headinfo.leaf_num[0];
  Model::Header header{};
  header.tree_num = trees * repeat;
  header.leaf_num = leaf_num + extra_records;
  header.purity_cut = headinfo.purity_cut[0];
  std::vector<float> weights;
  std::vector<Model::Node> nodes;
  for (int32_t r = 0; r < repeat; ++r)
    weights.insert(weights.end(), alphadat.alpha[0], alphadat.alpha[0] + trees);
  for (int32_t u = 0; u < trees * repeat; ++u) {
    // With 30 trees in the set, u = 35 takes table tree 5 again, in step with the repeated
    // weights.
    const int32_t t = u % trees;
    for (int32_t m = 0; m < leaf_num; ++m)
      nodes.push_back({treeinfo.purity_ge[0][t][m], treeinfo.purity_lt[0][t][m],
                       treeinfo.next_ge[0][t][m], treeinfo.next_lt[0][t][m],
                       treeinfo.cut_var[0][t][m], treeinfo.cut_value[0][t][m]});
    for (int32_t m = 0; m < extra_records; ++m) nodes.push_back({0.9f, 0.1f, 0, 0, 99, 1.0f});
  }
  return Model::from_records(header, std::move(weights), std::move(nodes));
}

}  // namespace bdt::test
