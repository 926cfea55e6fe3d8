// A model written as treeindex.dat text: the header line, the weights ten
// to a line, one line per node record, in the layouts the program reads.
// Every real is spelt so that the program reads back the float given where
// its columns can hold it; otherwise the nearest float they can hold is
// written, and listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bdt::exchange {

struct NodeRecord {
  float purity_ge = 0;
  float purity_lt = 0;
  int32_t next_ge = 0;
  int32_t next_lt = 0;  // 0: a terminal record
  int32_t cut_var = 0;
  float cut_value = 0;
};

struct ModelHeader {
  float head_r1 = 0, head_r2 = 0;
  int32_t head_i3 = 0, head_i4 = 0, head_i5 = 0, head_i6 = 0, head_i7 = 0;
  int32_t leaf_num = 0;  // node records per tree
  int32_t tree_num = 0;
  float eps_boost = 0, ada_boost = 0, purity_cut = 0, boost_mode = 0;
};

struct ModelContent {
  ModelHeader header;
  std::vector<float> weights;       // tree_num
  std::vector<NodeRecord> records;  // tree_num × leaf_num, tree by tree
};

// A value its field could not hold exactly.
struct InexactValue {
  std::string what;  // "weight of tree 3"
  float wanted;
  float written;
};

// The file's text. Throws std::invalid_argument when the content does not
// match its header's sizes or an integer does not fit its columns.
std::string treeindex_text(const ModelContent& model, std::vector<InexactValue>& inexact);

}  // namespace bdt::exchange
