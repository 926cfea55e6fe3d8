/*
 * Checks an ensemble of trained trees and lays it out as the header, weights and flat node records
 * of a ModelContent. The checks of counts and tree shapes come first, because the later loops
 * index the arrays by those numbers without looking again. The same pass finds the largest tree,
 * which fixes how many records each tree gets. A second pass turns each split into a cut, chosen
 * with the sorted training columns, and puts the purities of both children on the parent's record.
 * A cut or purity that no field text can carry ends the import with an exception, so no partial
 * result is returned.
 */
#include "exchange/adaboost_import.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "exchange/cut_choice.h"
#include "exchange/field_text.h"
#include "exchange/model_fields.h"
#include "state/analysis_state.h"

namespace bdt::exchange {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

std::string node_name(size_t tree, size_t node) {
  return "tree " + std::to_string(tree + 1) + ", node " + std::to_string(node);
}

// Every feature's training values, sorted, NaN left out.
std::vector<std::vector<float>> sorted_columns(const ImportInput& input) {
  const size_t width = static_cast<size_t>(input.feature_count);
  std::vector<std::vector<float>> columns(width);
  if (width == 0) return columns;
  // The division leaves no remainder: import_adaboost has already refused events that are not
  // whole rows.
  const size_t rows = input.events.size() / width;
  for (size_t f = 0; f < width; ++f) {
    columns[f].reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
      const float x = input.events[r * width + f];
      // A NaN has no place in the order std::sort relies on, nor in the binary search choose_cut
      // makes over the column.
      if (!std::isnan(x)) columns[f].push_back(x);
    }
    std::sort(columns[f].begin(), columns[f].end());
  }
  return columns;
}

// The purity written for a branch into `node`: its second-class fraction,
// and for a leaf one that votes as the tree predicts.
float branch_purity(const TrainedTree& tree, size_t node, const std::string& name) {
  const double first = tree.first_class[node];
  const double second = tree.second_class[node];
  const double total = first + second;
  // A node without any weighted count gets purity 0; as a leaf it votes for the first class, since
  // 0 > 0 is false.
  float purity = total > 0 ? static_cast<float>(second / total) : 0.0f;
  float lo = 0, hi = 1;
  if (tree.left[node] < 0) {
    const bool votes_second = second > first;
    // The vote is decided on the doubles, but the purity is a rounded float. Counts 1 and
    // 1.00000001 vote for the second class while their fraction rounds to 0.5f, which is not above
    // the cut; the next float, about 0.50000006, is.
    if (votes_second && !(purity > kImportPurityCut))
      purity = std::nextafter(kImportPurityCut, kInf);
    if (!votes_second && purity > kImportPurityCut) purity = kImportPurityCut;
    // These limits keep the search for a spellable purity on the leaf's own side of the cut. An
    // inner node keeps the full range 0 to 1.
    if (votes_second) lo = std::nextafter(kImportPurityCut, kInf);
    if (!votes_second) hi = kImportPurityCut;
  }
  const auto spelt = nearest_spellable(purity, lo, hi, kPurityLtField);
  if (!spelt) throw std::invalid_argument(name + ": no purity of 12 columns votes as it does");
  return *spelt;
}

// Beyond equal array lengths and valid features, this requires two children or none, each numbered
// higher than its parent. Node 3 with children 2 and 5 is refused. Numbers that only rise mean a
// walk from the root cannot loop and must reach a leaf.
void check_tree(const TrainedTree& tree, size_t t, int feature_count) {
  const size_t n = tree.left.size();
  if (n == 0 || tree.right.size() != n || tree.feature.size() != n || tree.threshold.size() != n ||
      tree.first_class.size() != n || tree.second_class.size() != n)
    throw std::invalid_argument("tree " + std::to_string(t + 1) +
                                ": its node arrays differ in length");
  for (size_t i = 0; i < n; ++i) {
    const bool leaf = tree.left[i] < 0;
    if (leaf != (tree.right[i] < 0) ||
        (!leaf &&
         (tree.left[i] >= static_cast<int64_t>(n) || tree.right[i] >= static_cast<int64_t>(n) ||
          tree.left[i] <= static_cast<int64_t>(i) || tree.right[i] <= static_cast<int64_t>(i))))
      throw std::invalid_argument(node_name(t, i) + ": its children are not nodes of the tree");
    if (!leaf && (tree.feature[i] < 0 || tree.feature[i] >= feature_count))
      throw std::invalid_argument(node_name(t, i) + ": it splits on feature " +
                                  std::to_string(tree.feature[i]) + " of " +
                                  std::to_string(feature_count));
  }
}

}  // namespace

// Runs in two passes: validation and sizing, then conversion. With no trees the result has zero
// counts and no records.
ImportResult import_adaboost(const ImportInput& input) {
  if (input.feature_count < 1 || input.feature_count > kEventVars)
    throw std::invalid_argument("the model has " + std::to_string(input.feature_count) +
                                " features; a model file holds 1 to " + std::to_string(kEventVars) +
                                " (fewer are padded with zeros)");
  if (input.weights.size() != input.trees.size())
    throw std::invalid_argument("there are " + std::to_string(input.weights.size()) +
                                " weights for " + std::to_string(input.trees.size()) + " trees");
  constexpr size_t kMostRecords = std::numeric_limits<int32_t>::max();
  if (input.trees.size() > kMostRecords)
    throw std::invalid_argument("more trees than the header's tree count can say");
  // The feature count is known to be at least 1 here, so the remainder is defined.
  if (input.events.size() % static_cast<size_t>(input.feature_count) != 0)
    throw std::invalid_argument("the training events are not rows of " +
                                std::to_string(input.feature_count) + " values");

  size_t leaf_num = 0;
  for (size_t t = 0; t < input.trees.size(); ++t) {
    check_tree(input.trees[t], t, input.feature_count);
    // A tree of a single leaf is written as a root whose two branches
    // enter one terminal record: the root is always split.
    const size_t records = std::max<size_t>(input.trees[t].left.size(), 2);
    if (records > kMostRecords)
      throw std::invalid_argument("tree " + std::to_string(t + 1) + " has " +
                                  std::to_string(records) + " nodes, more node records than " +
                                  "the header's records-per-tree field can say (" +
                                  std::to_string(kMostRecords) + ")");
    leaf_num = std::max(leaf_num, records);
  }

  const auto columns = sorted_columns(input);
  // Judged by the whole input, not by one column: a column holding nothing but NaN is empty, yet
  // its cuts still count as chosen from given events.
  const bool values_given = !input.events.empty();
  ImportResult result;
  ModelContent& model = result.model;
  model.header.leaf_num = static_cast<int32_t>(leaf_num);
  model.header.tree_num = static_cast<int32_t>(input.trees.size());
  model.header.ada_boost = input.learning_rate;
  model.header.purity_cut = kImportPurityCut;
  // Every tree occupies leaf_num records, whatever its own size. With trees of 3 and 7 nodes, tree
  // 2 starts at index 7, and the four records after tree 1's nodes stay as resize made them.
  model.records.resize(input.trees.size() * leaf_num);
  for (size_t t = 0; t < input.trees.size(); ++t) {
    model.weights.push_back(static_cast<float>(input.weights[t]));
    const TrainedTree& tree = input.trees[t];
    Model::Node* records = &model.records[t * leaf_num];
    if (tree.left[0] < 0) {
      const float purity = branch_purity(tree, 0, node_name(t, 0));
      // Both branches carry the same purity and enter record 2, so the variable and cut written
      // here cannot change the vote.
      records[0] = Model::Node{purity, purity, 2, 2, 1, 0.0f};
      continue;
    }
    for (size_t i = 0; i < tree.left.size(); ++i) {
      if (tree.left[i] < 0) continue;  // a terminal record: zeros
      const size_t left = static_cast<size_t>(tree.left[i]);
      const size_t right = static_cast<size_t>(tree.right[i]);
      const size_t feature = static_cast<size_t>(tree.feature[i]);
      const auto cut = choose_cut(tree.threshold[i], columns[feature], values_given);
      if (!cut)
        throw std::invalid_argument(node_name(t, i) + ": no cut of 12 columns splits at " +
                                    std::to_string(tree.threshold[i]) +
                                    (values_given ? " and keeps every training event's side" : ""));
      ++result.cuts;
      // Cuts that decide alike for every float add only to the total, so their number is cuts less
      // the two other counters.
      if (cut->exactness == CutExactness::training_events) ++result.cuts_exact_on_data;
      if (cut->exactness == CutExactness::nearest) ++result.cuts_nearest;
      // The right child takes the ge branch, because x <= threshold went left and becomes x < cut.
      // Records count from 1: children 1 and 2 with feature 0 give next_lt 2, next_ge 3 and
      // cut_var 1.
      records[i] = Model::Node{branch_purity(tree, right, node_name(t, right)),
                               branch_purity(tree, left, node_name(t, left)),
                               static_cast<int32_t>(right + 1),
                               static_cast<int32_t>(left + 1),
                               static_cast<int32_t>(feature + 1),
                               cut->cut};
    }
  }
  return result;
}

}  // namespace bdt::exchange
