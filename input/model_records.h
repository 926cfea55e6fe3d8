// A tree model in arrays of its own, as parse_treeindex reads it: any number
// of trees and node records, the arrays growing with the lines read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/treeindex_parser.h"

namespace bdt {

struct ModelRecords {
  ModelHeader header{};
  std::vector<float> weights;     // tree_num of them
  std::vector<NodeRecord> nodes;  // record m of tree t at t * leaf_num + m
  std::vector<std::string> warnings;
};

// The parser's sink for ModelRecords.
class RecordsSink {
 public:
  explicit RecordsSink(ModelRecords& out) : out_(out) {}

  void header(const ModelHeader& h) {
    out_ = {};
    out_.header = h;
    leaf_num_ = h.leaf_num < 0 ? 0 : static_cast<size_t>(h.leaf_num);
  }
  void weight(int32_t, float w) { out_.weights.push_back(w); }
  void node(int32_t, int32_t, const NodeRecord& r) { out_.nodes.push_back(r); }
  TreeLinks links(int32_t t) {
    next_lt_.clear();
    next_ge_.clear();
    cut_var_.clear();
    for (size_t m = 0; m < leaf_num_; ++m) {
      const NodeRecord& r = out_.nodes[static_cast<size_t>(t) * leaf_num_ + m];
      next_lt_.push_back(r.next_lt);
      next_ge_.push_back(r.next_ge);
      cut_var_.push_back(r.cut_var);
    }
    return {next_lt_, next_ge_, cut_var_};
  }
  void warning(const std::string& message) { out_.warnings.push_back(message); }

 private:
  ModelRecords& out_;
  size_t leaf_num_ = 0;
  std::vector<int32_t> next_lt_, next_ge_, cut_var_;
};

}  // namespace bdt
