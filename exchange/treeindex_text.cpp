#include "exchange/treeindex_text.h"

#include <limits>
#include <stdexcept>

#include "exchange/field_text.h"
#include "exchange/model_fields.h"
#include "input/fixed_columns.h"

namespace bdt::exchange {
namespace {

class LineWriter {
 public:
  LineWriter(std::string& text, std::vector<InexactValue>& inexact)
      : text_(text), inexact_(inexact) {}

  void real(float value, RealFieldRef field, const std::string& what) {
    auto spelt = exact_text(value, field);
    if (!spelt) {
      constexpr float kInf = std::numeric_limits<float>::infinity();
      const auto nearest = nearest_spellable(value, -kInf, kInf, field);
      if (!nearest) throw std::invalid_argument(what + ": no text of its columns is near it");
      inexact_.push_back({what, value, *nearest});
      spelt = exact_text(*nearest, field);
    }
    put(*spelt, field.width());
  }

  void integer(int32_t value, int width, const std::string& what) {
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) > width)
      throw std::invalid_argument(what + " " + digits + " does not fit its " +
                                  std::to_string(width) + " columns");
    put(digits, width);
  }

  void end_line() { text_ += '\n'; }

 private:
  // One skipped column, then the text right-aligned in the field.
  void put(const std::string& spelt, int width) {
    text_ += ' ';
    text_.append(static_cast<size_t>(width) - spelt.size(), ' ');
    text_ += spelt;
  }

  std::string& text_;
  std::vector<InexactValue>& inexact_;
};

int width_of(const FixedLayout& layout, int field) {
  return layout.fields[static_cast<size_t>(field - 1)].width;
}

std::string of_tree(const char* what, size_t tree) {
  return std::string(what) + " of tree " + std::to_string(tree + 1);
}

std::string of_node(const char* what, size_t node, size_t tree) {
  return std::string(what) + " of node " + std::to_string(node + 1) + " of tree " +
         std::to_string(tree + 1);
}

}  // namespace

std::string treeindex_text(const ModelContent& model, std::vector<InexactValue>& inexact) {
  const ModelHeader& h = model.header;
  const size_t trees = h.tree_num > 0 ? static_cast<size_t>(h.tree_num) : 0;
  const size_t nodes = h.leaf_num > 0 ? static_cast<size_t>(h.leaf_num) : 0;
  if (model.weights.size() != trees || model.records.size() != trees * nodes)
    throw std::invalid_argument("the model has " + std::to_string(model.weights.size()) +
                                " weights and " + std::to_string(model.records.size()) +
                                " node records, its header says " + std::to_string(trees) +
                                " trees of " + std::to_string(nodes) + " records");
  std::string text;
  LineWriter out(text, inexact);

  // The header's fields in order: two reals, seven integers, four reals.
  const float first_reals[] = {h.head_r1, h.head_r2};
  const int32_t integers[] = {h.head_i3, h.head_i4,  h.head_i5, h.head_i6,
                              h.head_i7, h.leaf_num, h.tree_num};
  const float last_reals[] = {h.eps_boost, h.ada_boost, h.purity_cut, h.boost_mode};
  int field = 0;
  auto next_name = [&field] { return "header field " + std::to_string(++field); };
  for (const float v : first_reals) {
    const std::string name = next_name();
    out.real(v, {header_layout, field}, name);
  }
  for (const int32_t v : integers) {
    const std::string name = next_name();
    out.integer(v, width_of(header_layout, field), name);
  }
  for (const float v : last_reals) {
    const std::string name = next_name();
    out.real(v, {header_layout, field}, name);
  }
  out.end_line();

  // With no trees the reader still passes one line over.
  if (trees == 0) out.end_line();
  constexpr size_t kWeightsPerLine = 10;
  for (size_t t = 0; t < trees; ++t) {
    out.real(model.weights[t], {weights_layout, static_cast<int>(t % kWeightsPerLine) + 1},
             of_tree("the weight", t));
    if (t % kWeightsPerLine == kWeightsPerLine - 1 || t + 1 == trees) out.end_line();
  }

  const int integer_width = width_of(node_layout, 3);
  for (size_t t = 0; t < trees; ++t) {
    for (size_t m = 0; m < nodes; ++m) {
      const NodeRecord& r = model.records[t * nodes + m];
      out.real(r.purity_ge, kPurityGeField, of_node("purity_ge", m, t));
      out.real(r.purity_lt, kPurityLtField, of_node("purity_lt", m, t));
      out.integer(r.next_ge, integer_width, of_node("next_ge", m, t));
      out.integer(r.next_lt, integer_width, of_node("next_lt", m, t));
      out.integer(r.cut_var, integer_width, of_node("cut_var", m, t));
      out.real(r.cut_value, kCutField, of_node("cut_value", m, t));
      out.end_line();
    }
  }
  return text;
}

}  // namespace bdt::exchange
