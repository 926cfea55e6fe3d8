/*
 * Writes one tree as Graphviz text by following its links from the root with a stack of split
 * records. A split becomes one box however many branches lead to it, while a branch that ends a
 * walk gets a leaf of its own. Records that no branch enters do not appear.
 */
#include "tools/bdtmodel/tree_dot.h"

#include <bdteval/model.h>

#include <bit>
#include <stdexcept>
#include <vector>

#include "tools/text/value_format.h"

namespace bdt::modelview {
namespace {

std::string shortest(float x) {
  char buffer[text::kMaxValueChars];
  return std::string(buffer, text::format_decimal(buffer, std::bit_cast<uint32_t>(x)));
}

}  // namespace

std::string tree_dot(const Model& model, int32_t tree) {
  // Must precede the lookup below, which turns the 1-based number into the model's 0-based index.
  if (tree < 1 || tree > model.n_trees())
    throw std::out_of_range("tree " + std::to_string(tree) + " is not one of the model's 1.." +
                            std::to_string(model.n_trees()));
  const auto records = model.tree(tree - 1);
  const float purity_cut = model.purity_cut();
  auto at = [&](int32_t record) -> const Model::Node& {
    return records[static_cast<size_t>(record - 1)];
  };
  std::string dot = "digraph tree" + std::to_string(tree) + " {\n";
  dot += "  label=\"tree " + std::to_string(tree) + ", weight " +
         shortest(model.weights()[static_cast<size_t>(tree - 1)]) + ", purity cut " +
         shortest(purity_cut) + "\";\n";
  dot += "  node [shape=box, fontname=\"Helvetica\"];\n";
  // A record is marked when it is pushed, not when it is popped; otherwise two branches to the
  // same split could queue it twice and write its box twice.
  std::vector<char> drawn(records.size(), 0);
  std::vector<int32_t> pending{1};
  drawn[0] = 1;
  int leaves = 0;
  while (!pending.empty()) {
    const int32_t record = pending.back();
    pending.pop_back();
    const Model::Node& r = at(record);
    const std::string name = "r" + std::to_string(record);
    // The doubled backslash puts the two characters \n into the label, where Graphviz reads them
    // as a line break.
    dot += "  " + name + " [label=\"record " + std::to_string(record) + "\\nx" +
           std::to_string(r.cut_var) + " < " + shortest(r.cut_value) + "\\npurity < " +
           shortest(r.purity_lt) + ", >= " + shortest(r.purity_ge) + "\"];\n";
    for (const auto& [next, purity, side] :
         {std::tuple{r.next_lt, r.purity_lt, "<"}, std::tuple{r.next_ge, r.purity_ge, ">="}}) {
      std::string target;
      if (at(next).next_lt == 0) {
        // A leaf per branch: the purity of the branch decides the vote.
        const bool signal = purity > purity_cut;
        // Two branches into the same terminal record can carry different purities and so different
        // votes. They become, say, leaf1 and leaf2, both labelled with that record's number.
        target = "leaf" + std::to_string(++leaves);
        dot += "  " + target + " [label=\"record " + std::to_string(next) + "\\nvote " +
               (signal ? "+1" : "-1") + "\", style=filled, fillcolor=\"" +
               (signal ? "#9ecae1" : "#fdae6b") + "\"];\n";
      } else {
        target = "r" + std::to_string(next);
        if (!drawn[static_cast<size_t>(next - 1)]) {
          drawn[static_cast<size_t>(next - 1)] = 1;
          pending.push_back(next);
        }
      }
      // The edge is written even when the target was drawn before. It may also name a box that
      // comes later in the text, which Graphviz accepts.
      dot +=
          "  " + name + " -> " + target + " [label=\"" + side + " (" + shortest(purity) + ")\"];\n";
    }
  }
  dot += "}\n";
  return dot;
}

}  // namespace bdt::modelview
