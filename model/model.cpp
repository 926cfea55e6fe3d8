/*
 * Makes a Model from a file or from records in memory and gives access to its parts. load has the
 * parser fill a ModelRecords and copies it to the public types; from_records tests the sizes and
 * checks the walks itself. Both then go through compile and end in one shared Compiled that is not
 * changed afterwards, so copying a Model copies only a pointer, and several accessors return views
 * into that object.
 */
#include <bdteval/model.h>

#include <limits>
#include <string>

#include "input/model_records.h"
#include "input/text_file.h"
#include "input/treeindex_parser.h"
#include "model/compiled_trees.h"

namespace bdt {
namespace {

// The library holds any model its file's columns can describe.
constexpr ModelLimits kNoLimits{std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::max()};

Model::Header public_header(const ModelHeader& h) {
  return {h.head_r1,  h.head_r2,  h.head_i3,   h.head_i4,   h.head_i5,    h.head_i6,   h.head_i7,
          h.leaf_num, h.tree_num, h.eps_boost, h.ada_boost, h.purity_cut, h.boost_mode};
}

// Trees of more than kMaxNodes records get no segments, and compiled stays false so that score
// walks the records instead. Header and nodes must be in place before the call.
std::shared_ptr<Model::Compiled> compile(std::shared_ptr<Model::Compiled> model) {
  model->compiled = model->header.leaf_num <= kMaxNodes;
  if (model->compiled) model->segments = model::compile_trees(model->header, model->nodes);
  return model;
}

}  // namespace

Model Model::load(const std::string& path) {
  TextFile file;
  if (!file.open(path.c_str())) throw ModelError("cannot open " + path + ": " + file.error());
  ModelRecords records;
  RecordsSink sink(records);
  try {
    // The true asks for the walk checks, which scoring relies on: walk_chunk follows the links
    // without bounds tests.
    parse_treeindex(file, {path.c_str(), kNoLimits, true}, sink);
  } catch (const InputError& e) { throw ModelError(e.what()); }
  auto model = std::make_shared<Compiled>();
  model->header = public_header(records.header);
  model->weights = std::move(records.weights);
  model->nodes.reserve(records.nodes.size());
  for (const NodeRecord& r : records.nodes)
    model->nodes.push_back(
        {r.purity_ge, r.purity_lt, r.next_ge, r.next_lt, r.cut_var, r.cut_value});
  model->warnings = std::move(records.warnings);
  return Model(compile(std::move(model)));
}

Model Model::from_records(const Header& header, std::vector<float> weights,
                          std::vector<Node> nodes) {
  const int64_t trees = std::max(header.tree_num, 0);
  // Computed in 64 bits: 50000 trees of 50000 records are 2500000000, beyond int32_t.
  const int64_t records = trees * std::max(header.leaf_num, 0);
  if (static_cast<int64_t>(weights.size()) != trees)
    throw ModelError("the model has " + std::to_string(weights.size()) + " weights for " +
                     std::to_string(trees) + " trees");
  // Tested before the loop below, which indexes nodes by tree and record.
  if (static_cast<int64_t>(nodes.size()) != records)
    throw ModelError("the model has " + std::to_string(nodes.size()) + " node records for " +
                     std::to_string(trees) + " trees of " + std::to_string(header.leaf_num));
  TreeChecker checker;
  const auto leaf_num = static_cast<size_t>(std::max(header.leaf_num, 0));
  std::vector<int32_t> next_lt(leaf_num), next_ge(leaf_num), cut_var(leaf_num);
  for (int32_t t = 0; t < header.tree_num; ++t) {
    for (size_t m = 0; m < leaf_num; ++m) {
      const Node& r = nodes[static_cast<size_t>(t) * leaf_num + m];
      next_lt[m] = r.next_lt, next_ge[m] = r.next_ge, cut_var[m] = r.cut_var;
    }
    // The checker counts trees from 1, as the messages do.
    if (auto problem = checker.check(t + 1, header.leaf_num, {next_lt, next_ge, cut_var}))
      throw ModelError("tree " + std::to_string(problem->tree) + ", node " +
                       std::to_string(problem->node) + ": " + problem->what);
  }
  auto model = std::make_shared<Compiled>();
  model->header = header;
  model->weights = std::move(weights);
  model->nodes = std::move(nodes);
  return Model(compile(std::move(model)));
}

// A negative tree_num reads as no trees here, while header() still returns it as given.
int32_t Model::n_trees() const { return std::max(compiled_->header.tree_num, 0); }
int32_t Model::nodes_per_tree() const { return compiled_->header.leaf_num; }
float Model::purity_cut() const { return compiled_->header.purity_cut; }
const Model::Header& Model::header() const { return compiled_->header; }
// This view, like the others into the shared data, is valid only as long as some Model sharing it
// exists.
std::span<const float> Model::weights() const { return compiled_->weights; }
std::span<const Model::Node> Model::nodes() const { return compiled_->nodes; }
const std::vector<std::string>& Model::warnings() const { return compiled_->warnings; }

std::span<const Model::Node> Model::tree(int32_t t) const {
  if (t < 0 || t >= n_trees())
    throw std::out_of_range("tree " + std::to_string(t) + " of a model of " +
                            std::to_string(n_trees()) + " trees");
  // t * leaf_num is the tree's first record: with 100 records per tree, tree 3 starts at index
  // 300.
  const auto leaf_num = static_cast<size_t>(std::max(nodes_per_tree(), 0));
  return std::span<const Node>(compiled_->nodes)
      .subspan(static_cast<size_t>(t) * leaf_num, leaf_num);
}

}  // namespace bdt
