#include "exchange/xgboost_json.h"

#include <bdteval/model.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <stdexcept>
#include <vector>

namespace bdt::exchange {
namespace {

// A float as text that xgboost's reader turns back into the same float:
// nine significant digits, never the shortest form (its reader goes
// through a double product, which only the nearest nine-digit decimal is
// safely far from a rounding boundary for); NaN and infinities as it
// spells them.
std::string number(float x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 8).ptr;
  return std::string(text, end);
}

struct XgbTree {
  std::vector<int32_t> left, right, parent, feature;
  std::vector<float> value;  // the split, or a leaf's value
  size_t size() const { return left.size(); }
  int32_t add(int32_t parent_node) {
    left.push_back(-1);
    right.push_back(-1);
    parent.push_back(parent_node);
    feature.push_back(0);
    value.push_back(0.0f);
    return static_cast<int32_t>(size() - 1);
  }
};

// The xgboost nodes tree t becomes: one per path from the root to each
// split record, and two children per split. Counted before anything is
// made, so that a tree whose records very many walks share is refused at
// once. The walks never loop (the model's checks), so the records reached
// at depth d + 1 are found from those at depth d.
size_t expanded_size(std::span<const Model::Node> records) {
  std::map<int32_t, size_t> level{{1, 1}};
  size_t nodes = 1;
  while (!level.empty()) {
    std::map<int32_t, size_t> next_level;
    for (const auto& [record, paths] : level) {
      const Model::Node& r = records[static_cast<size_t>(record - 1)];
      nodes += 2 * paths;
      if (nodes > kMaxExportNodesPerTree) return nodes;
      for (const int32_t next : {r.next_lt, r.next_ge})
        if (records[static_cast<size_t>(next - 1)].next_lt != 0) next_level[next] += paths;
    }
    level = std::move(next_level);
  }
  return nodes;
}

XgbTree expand(const Model& model, int32_t t) {
  const auto records = model.tree(t);
  if (expanded_size(records) > kMaxExportNodesPerTree)
    throw std::invalid_argument("tree " + std::to_string(t + 1) +
                                ": its records are entered by so many walks that xgboost would "
                                "need more than " +
                                std::to_string(kMaxExportNodesPerTree) + " nodes");
  const float weight = model.weights()[static_cast<size_t>(t)];
  const float purity_cut = model.purity_cut();
  constexpr int32_t kNoParent = 2147483647;  // xgboost's mark for the root
  XgbTree out;
  // Nodes in breadth-first order, each split's children added together.
  std::deque<std::pair<int32_t, int32_t>> splits;  // xgboost node, 1-based record
  splits.emplace_back(out.add(kNoParent), 1);
  while (!splits.empty()) {
    const auto [node, record] = splits.front();
    splits.pop_front();
    const Model::Node& r = records[static_cast<size_t>(record - 1)];
    out.feature[static_cast<size_t>(node)] = r.cut_var - 1;
    out.value[static_cast<size_t>(node)] = r.cut_value;
    const int32_t lt = out.add(node);
    const int32_t ge = out.add(node);
    out.left[static_cast<size_t>(node)] = lt;
    out.right[static_cast<size_t>(node)] = ge;
    for (const auto& [child, next, purity] :
         {std::tuple{lt, r.next_lt, r.purity_lt}, std::tuple{ge, r.next_ge, r.purity_ge}}) {
      if (records[static_cast<size_t>(next - 1)].next_lt == 0) {
        // The tree's vote times its weight, as the program forms it.
        const float vote = purity > purity_cut ? 1.0f : -1.0f;
        out.value[static_cast<size_t>(child)] = vote * weight;
      } else {
        splits.emplace_back(child, next);
      }
    }
  }
  return out;
}

template <typename T, typename F>
void array(std::string& json, const char* key, const std::vector<T>& values, F text) {
  json += '"';
  json += key;
  json += "\":[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) json += ',';
    json += text(values[i]);
  }
  json += "],";
}

void tree_json(std::string& json, const XgbTree& tree, int32_t id) {
  const size_t n = tree.size();
  auto integer = [](int32_t v) { return std::to_string(v); };
  auto real = [](float v) { return number(v); };
  const std::vector<float> zeros(n, 0.0f);
  std::vector<float> leaves(n, 0.0f);
  for (size_t i = 0; i < n; ++i)
    if (tree.left[i] < 0) leaves[i] = tree.value[i];
  json += '{';
  array(json, "base_weights", leaves, real);
  json +=
      "\"categories\":[],\"categories_nodes\":[],\"categories_segments\":[],"
      "\"categories_sizes\":[],";
  array(json, "default_left", std::vector<int32_t>(n, 0), integer);  // NaN goes right
  json += "\"id\":" + std::to_string(id) + ',';
  array(json, "left_children", tree.left, integer);
  array(json, "loss_changes", zeros, real);
  array(json, "parents", tree.parent, integer);
  array(json, "right_children", tree.right, integer);
  array(json, "split_conditions", tree.value, real);
  array(json, "split_indices", tree.feature, integer);
  array(json, "split_type", std::vector<int32_t>(n, 0), integer);
  array(json, "sum_hessian", zeros, real);
  json += "\"tree_param\":{\"num_deleted\":\"0\",\"num_feature\":\"" +
          std::to_string(Model::kValues) + "\",\"num_nodes\":\"" + std::to_string(n) +
          "\",\"size_leaf_vector\":\"0\"}}";
}

}  // namespace

std::string xgboost_json(const Model& model) {
  const int32_t trees = model.n_trees();
  std::string json =
      "{\"learner\":{\"attributes\":{},\"feature_names\":[],\"feature_types\":[],"
      "\"gradient_booster\":{\"model\":{\"gbtree_model_param\":{\"num_parallel_tree\":\"1\","
      "\"num_trees\":\"" +
      std::to_string(trees) + "\",\"size_leaf_vector\":\"0\"},\"tree_info\":[";
  for (int32_t t = 0; t < trees; ++t) json += t ? ",0" : "0";
  json += "],\"trees\":[";
  for (int32_t t = 0; t < trees; ++t) {
    if (t) json += ',';
    tree_json(json, expand(model, t), t);
  }
  // Squared error: its margin is the raw sum, and a base score of 0 adds nothing.
  json +=
      "]},\"name\":\"gbtree\"},\"learner_model_param\":{\"base_score\":\"0E0\","
      "\"boost_from_average\":\"0\",\"num_class\":\"0\",\"num_feature\":\"" +
      std::to_string(Model::kValues) +
      "\",\"num_target\":\"1\"},\"objective\":{\"name\":\"reg:squarederror\","
      "\"reg_loss_param\":{\"scale_pos_weight\":\"1\"}}},\"version\":[1,7,4]}\n";
  return json;
}

}  // namespace bdt::exchange
