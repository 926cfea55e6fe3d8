// A boosted ensemble of binary classification trees trained elsewhere (the
// discrete AdaBoost of a scikit-learn AdaBoostClassifier, algorithm SAMME,
// over DecisionTreeClassifiers), turned into the program's node records.
//
// Each tree becomes one block of records with the tree's node numbers
// (node i is record i + 1). A leaf's vote is the tree's prediction: the
// second class (the program's signal, +1) where its weighted count is the
// larger, the first otherwise (a tie predicts the first class, as the
// trained tree's arg-max does); the purity of the branch entering it is the
// leaf's second-class fraction, moved to just above or at the purity cut
// where rounding would make it vote otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "exchange/treeindex_text.h"

namespace bdt::exchange {

// One fitted tree as its node arrays hold it: node 0 is the root, a leaf
// has children -1, and `x <= threshold` goes to the left child.
struct TrainedTree {
  std::vector<int64_t> left, right;
  std::vector<int64_t> feature;  // 0-based
  std::vector<double> threshold;
  std::vector<double> first_class, second_class;  // weighted class counts per node
};

struct ImportResult {
  ModelContent model;
  size_t cuts = 0;
  size_t cuts_exact_on_data = 0;  // exact for the training events only
  size_t cuts_nearest = 0;        // exact for no known event set (none given)
};

struct ImportInput {
  std::span<const TrainedTree> trees;
  std::span<const double> weights;  // one per tree
  int feature_count = 0;
  // Training events, row-major float32, `feature_count` values each; may be
  // empty.
  std::span<const float> events;
  float learning_rate = 1;  // stored in the header's adaboost field
};

// The purity cut of the written models.
inline constexpr float kImportPurityCut = 0.5f;

// Throws std::invalid_argument, with a message that says what the file
// cannot hold, for more than 52 features, a tree with more node records
// than the header's field can say, or a split no spellable cut can make.
ImportResult import_adaboost(const ImportInput& input);

}  // namespace bdt::exchange
