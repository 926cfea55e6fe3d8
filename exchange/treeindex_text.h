// A model written as treeindex.dat text: the header line, the weights ten
// to a line, one line per node record, in the layouts the program reads.
// Every real is spelt so that the program reads back the float given where
// its columns can hold it; otherwise the nearest float they can hold is
// written, and listed.
#pragma once

#include <bdteval/model.h>

#include <optional>
#include <string>
#include <vector>

namespace bdt::exchange {

// The parts of a model as the file holds them (the model library's own
// header and node records).
struct ModelContent {
  Model::Header header{};
  std::vector<float> weights;        // tree_num
  std::vector<Model::Node> records;  // tree_num × leaf_num, tree by tree
};

// A value its field could not hold exactly.
struct InexactValue {
  std::string what;  // "weight of tree 3"
  float wanted;
  float written;
};

struct TreeindexText {
  std::string text;
  ModelContent as_read;  // what the program reads from the text
  std::vector<InexactValue> inexact;
};

// The file's text. Throws std::invalid_argument when the content does not
// match its header's sizes or an integer does not fit its columns.
TreeindexText treeindex_text(const ModelContent& model);

// The first field in which `loaded` differs from `expected` bit for bit (a
// NaN matching any NaN), as "the weight of tree 3"; nullopt when none does.
std::optional<std::string> first_difference(const Model& loaded, const ModelContent& expected);

}  // namespace bdt::exchange
