// The model as an xgboost (1.7) JSON model: one regression tree per tree,
// base score 0, so that xgboost's margin after t trees is the program's
// score after t trees, bit for bit.
//
// A walk and an xgboost tree decide alike: xgboost sends `x < split` to its
// left child and a missing value (NaN) to its default child, set to the
// right one, as the walk sends NaN to the `_ge` side. xgboost takes a
// split's right child to be its left child + 1, so siblings are laid out
// together. A record that several branches enter becomes one node per
// branch (the purity of the branch decides the vote), and records no walk
// enters are left out; a leaf holds +-weight, the tree's vote times its
// weight, as the program adds it.
#pragma once

#include <cstddef>
#include <string>

namespace bdt {
class Model;
}

namespace bdt::exchange {

// More xgboost nodes than any tree of a model file needs unless its records
// are shared by very many walks.
inline constexpr size_t kMaxExportNodesPerTree = size_t{1} << 22;

// Throws std::invalid_argument when a tree would need more nodes than that.
std::string xgboost_json(const Model& model);

}  // namespace bdt::exchange
