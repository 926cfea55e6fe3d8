/*
 * Gathers the statistics of a model by adding its trees one after another into a single
 * ModelSummary. A tree is first walked level by level from its root to count paths and mark the
 * records reached; a second pass over the records then sorts them into split, terminal and
 * unreachable. The unused variables can be listed only after the last tree has been added.
 */
#include "tools/bdtmodel/model_summary.h"

#include <bdteval/model.h>

#include <cmath>
#include <limits>
#include <map>

namespace bdt::modelview {
namespace {

// Path counts can double with each level where branches share records, so they stop at the maximum
// instead of wrapping round to a small number.
uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

void summarize_tree(const Model& model, int32_t t, ModelSummary& s) {
  const auto records = model.tree(t);
  const double weight = model.weights()[static_cast<size_t>(t)];
  auto at = [&](int32_t record) -> const Model::Node& {
    // Links between records are 1-based, with 0 left to mark a terminal record.
    return records[static_cast<size_t>(record - 1)];
  };
  std::vector<char> reached(records.size(), 0);
  reached[0] = 1;
  // Split records at the current depth, with the number of paths to each.
  std::map<int32_t, uint64_t> level{{1, 1}};
  // Ends when a level holds no more splits, which relies on links that never lead back to an
  // earlier record. If the root has one terminal and one split child, and that child two terminal
  // ones, the entries become 1 at depth 1 and 2 at depth 2.
  for (size_t depth = 0; !level.empty(); ++depth) {
    std::map<int32_t, uint64_t> next_level;
    for (const auto& [record, paths] : level) {
      const Model::Node& r = at(record);
      for (const int32_t next : {r.next_lt, r.next_ge}) {
        reached[static_cast<size_t>(next - 1)] = 1;
        if (at(next).next_lt == 0) {
          if (s.walk_ends_by_depth.size() <= depth + 1) s.walk_ends_by_depth.resize(depth + 2, 0);
          s.walk_ends_by_depth[depth + 1] = saturating_add(s.walk_ends_by_depth[depth + 1], paths);
        } else {
          // A split shared by several branches is expanded once with its paths added up: 3 paths
          // and 2 paths arrive as 5.
          next_level[next] = saturating_add(next_level[next], paths);
        }
      }
    }
    level = std::move(next_level);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (!reached[i]) {
      ++s.unreachable_records;
      continue;
    }
    ++s.reachable_records;
    // The root counts as a split whatever its next_lt, just as the walk above takes it.
    if (i == 0 || records[i].next_lt != 0) {
      ++s.split_records;
      const size_t v = static_cast<size_t>(records[i].cut_var - 1);
      ++s.splits[v];
      s.weighted_splits[v] += weight;
    } else {
      ++s.terminal_records;
    }
  }
}

}  // namespace

ModelSummary summarize(const Model& model) {
  ModelSummary s;
  s.trees = model.n_trees();
  s.records_per_tree = model.nodes_per_tree();
  s.records = int64_t{s.trees} * s.records_per_tree;
  for (int32_t t = 0; t < s.trees; ++t) summarize_tree(model, t, s);
  for (int v = 0; v < kVariables; ++v)
    if (s.splits[static_cast<size_t>(v)] == 0) s.unused_variables.push_back(v + 1);

  const auto weights = model.weights();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // NaN stands for no weight seen yet. Weights NaN, 2, 1 give min 1 and max 2, while weights that
  // are all NaN leave both NaN.
  s.weight_min = s.weight_max = kNaN;
  for (const float w : weights) {
    s.weight_sum += w;
    if (!std::isnan(w)) {
      s.weight_min = std::isnan(s.weight_min) || w < s.weight_min ? w : s.weight_min;
      s.weight_max = std::isnan(s.weight_max) || w > s.weight_max ? w : s.weight_max;
    }
  }
  if (!weights.empty()) {
    s.weight_first = weights.front();
    s.weight_last = weights.back();
  } else {
    s.weight_min = s.weight_max = 0;
  }
  return s;
}

std::array<double, kVariables> feature_importance(const ModelSummary& summary,
                                                  ImportanceKind kind) {
  std::array<double, kVariables> out{};
  for (size_t v = 0; v < out.size(); ++v)
    out[v] = kind == ImportanceKind::splits ? static_cast<double>(summary.splits[v])
                                            : summary.weighted_splits[v];
  return out;
}

}  // namespace bdt::modelview
