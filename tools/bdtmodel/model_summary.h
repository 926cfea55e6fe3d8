// What is inside a model: its trees and records, which records a walk can
// enter, how deep its walks end, which variables its splits test and the
// weights of its trees.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bdt {
class Model;
}

namespace bdt::modelview {

inline constexpr int kVariables = 52;

struct ModelSummary {
  int32_t trees = 0;
  int32_t records_per_tree = 0;
  int64_t records = 0;            // trees x records per tree
  int64_t reachable_records = 0;  // the roots and every record a walk can enter
  int64_t split_records = 0;      // the reachable records that split: roots, and next_lt != 0
  int64_t terminal_records = 0;   // the reachable records that end a walk
  int64_t unreachable_records = 0;
  // Walk ends by the number of comparisons made: entry d counts the
  // branches, over all trees, that enter a terminal record after d
  // comparisons (each path counted, records shared by walks included).
  std::vector<uint64_t> walk_ends_by_depth;
  // Per variable (index 0 is variable 1): the reachable split records that
  // test it, and the same with each tree's weight instead of 1.
  std::array<int64_t, kVariables> splits{};
  std::array<double, kVariables> weighted_splits{};
  std::vector<int32_t> unused_variables;  // 1-based
  float weight_sum = 0;                   // float32 running sum in tree order, as the program adds
  float weight_first = 0, weight_last = 0, weight_min = 0,
        weight_max = 0;  // NaN left out of min, max
};

ModelSummary summarize(const Model& model);

enum class ImportanceKind { splits, weight };

// The importance of each variable (index 0 is variable 1): its split count,
// or its weight-weighted split count.
std::array<double, kVariables> feature_importance(const ModelSummary& summary, ImportanceKind kind);

}  // namespace bdt::modelview
