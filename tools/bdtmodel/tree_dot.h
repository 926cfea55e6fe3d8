// One tree of a model as a Graphviz digraph: every record a walk can enter
// that splits, with its variable, cut and the purities of its two branches,
// and one leaf per branch that ends a walk, coloured by the vote it gives.
#pragma once

#include <cstdint>
#include <string>

namespace bdt {
class Model;
}

namespace bdt::modelview {

// `tree` is 1-based; throws std::out_of_range outside 1..n_trees().
std::string tree_dot(const Model& model, int32_t tree);

}  // namespace bdt::modelview
