/*
 * Writes a model as fixed-column text and builds beside it the model that this text reads back as.
 * LineWriter returns the value each real field will give, and treeindex_text stores it in as_read;
 * where no exact text exists, the nearest spellable float is written and noted as inexact. The
 * lines follow the order header, weights, node records. first_difference then compares a loaded
 * model with an expected content bit for bit; given as_read, it does not report values that were
 * already noted as inexact.
 */
#include "exchange/treeindex_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "exchange/field_text.h"
#include "exchange/model_fields.h"
#include "input/fixed_columns.h"

namespace bdt::exchange {
namespace {

// Appends fields to a line and collects the inexact values. Text and list belong to the caller and
// must outlive the writer.
class LineWriter {
 public:
  LineWriter(std::string& text, std::vector<InexactValue>& inexact)
      : text_(text), inexact_(inexact) {}

  // Returns the value the field reads back.
  float real(float value, RealFieldRef field, const std::string& what) {
    auto spelt = exact_text(value, field);
    if (!spelt) {
      constexpr float kInf = std::numeric_limits<float>::infinity();
      // The range is unbounded, so only closeness counts here; keeping a value on one side of a
      // limit is done earlier, in choose_cut and branch_purity.
      const auto nearest = nearest_spellable(value, -kInf, kInf, field);
      if (!nearest) throw std::invalid_argument(what + ": no text of its columns is near it");
      // Noted before value is overwritten, so the entry holds both the wanted and the written
      // float.
      inexact_.push_back({what, value, *nearest});
      // This finds a text, because nearest_spellable returns only floats that exact_text could
      // spell.
      spelt = exact_text(*nearest, field);
      value = *nearest;
    }
    put(*spelt, field.width());
    return value;
  }

  // An integer is written exactly or refused, since a rounded link or count would mean a different
  // tree. A minus sign takes a column: -12 needs three.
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
    // The text must not be longer than the field, or the unsigned subtraction would wrap; both
    // callers see to that. "0.5" in 12 columns becomes ten blanks and the text.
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

// Counts nodes from 1, as the records' links do, so index 0 is node 1.
std::string of_node(const char* what, size_t node, size_t tree) {
  return std::string(what) + " of node " + std::to_string(node + 1) + " of tree " +
         std::to_string(tree + 1);
}

}  // namespace

// as_read starts as a copy of the model, and its reals are replaced one by one as they are
// written.
TreeindexText treeindex_text(const ModelContent& model) {
  TreeindexText result{{}, model, {}};
  ModelContent& read = result.as_read;
  const Model::Header& h = model.header;
  // A negative count is taken as zero, so the weights and records must then be empty as well.
  const size_t trees = h.tree_num > 0 ? static_cast<size_t>(h.tree_num) : 0;
  const size_t nodes = h.leaf_num > 0 ? static_cast<size_t>(h.leaf_num) : 0;
  // The loops below index weights and records by the header's counts, so these must agree before
  // anything is written.
  if (model.weights.size() != trees || model.records.size() != trees * nodes)
    throw std::invalid_argument("the model has " + std::to_string(model.weights.size()) +
                                " weights and " + std::to_string(model.records.size()) +
                                " node records, its header says " + std::to_string(trees) +
                                " trees of " + std::to_string(nodes) + " records");
  LineWriter out(result.text, result.inexact);

  // The header's fields in order: two reals, seven integers, four reals.
  float* first_reals[] = {&read.header.head_r1, &read.header.head_r2};
  // Integers come straight from the input because they are written unchanged; the real fields are
  // reached by pointer into the copy, so that the value read back can replace them.
  const int32_t integers[] = {h.head_i3, h.head_i4,  h.head_i5, h.head_i6,
                              h.head_i7, h.leaf_num, h.tree_num};
  float* last_reals[] = {&read.header.eps_boost, &read.header.ada_boost, &read.header.purity_cut,
                         &read.header.boost_mode};
  int field = 0;
  auto next_name = [&field] { return "header field " + std::to_string(++field); };
  for (float* v : first_reals) {
    // A statement of its own: next_name advances field, and the call below uses the new number to
    // pick the layout field. Within one call the order of the two would not be fixed.
    const std::string name = next_name();
    *v = out.real(*v, {header_layout, field}, name);
  }
  for (const int32_t v : integers) {
    const std::string name = next_name();
    out.integer(v, width_of(header_layout, field), name);
  }
  for (float* v : last_reals) {
    const std::string name = next_name();
    *v = out.real(*v, {header_layout, field}, name);
  }
  out.end_line();

  // With no trees the reader still passes one line over.
  if (trees == 0) out.end_line();
  constexpr size_t kWeightsPerLine = 10;
  for (size_t t = 0; t < trees; ++t) {
    // The weight's place on its line selects the field: index 12 is the third weight of the second
    // line, so field 3.
    read.weights[t] =
        out.real(model.weights[t], {weights_layout, static_cast<int>(t % kWeightsPerLine) + 1},
                 of_tree("the weight", t));
    // Ends the line after ten weights or after the last one; 20 trees give two lines, with no
    // empty third.
    if (t % kWeightsPerLine == kWeightsPerLine - 1 || t + 1 == trees) out.end_line();
  }

  // The width of field 3 serves all three integers of a node record.
  const int integer_width = width_of(node_layout, 3);
  for (size_t t = 0; t < trees; ++t) {
    for (size_t m = 0; m < nodes; ++m) {
      Model::Node& r = read.records[t * nodes + m];
      r.purity_ge = out.real(r.purity_ge, kPurityGeField, of_node("purity_ge", m, t));
      r.purity_lt = out.real(r.purity_lt, kPurityLtField, of_node("purity_lt", m, t));
      out.integer(r.next_ge, integer_width, of_node("next_ge", m, t));
      out.integer(r.next_lt, integer_width, of_node("next_lt", m, t));
      out.integer(r.cut_var, integer_width, of_node("cut_var", m, t));
      r.cut_value = out.real(r.cut_value, kCutField, of_node("cut_value", m, t));
      out.end_line();
    }
  }
  return result;
}

namespace {

bool same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

}  // namespace

// Returns a description of the first mismatch, or nullopt when the models agree. The header is
// compared first, then weights, then nodes.
std::optional<std::string> first_difference(const Model& loaded, const ModelContent& expected) {
  const Model::Header& a = loaded.header();
  const Model::Header& b = expected.header;
  const float reals_a[] = {a.head_r1,   a.head_r2,    a.eps_boost,
                           a.ada_boost, a.purity_cut, a.boost_mode};
  const float reals_b[] = {b.head_r1,   b.head_r2,    b.eps_boost,
                           b.ada_boost, b.purity_cut, b.boost_mode};
  for (size_t i = 0; i < std::size(reals_a); ++i)
    if (!same(reals_a[i], reals_b[i])) return "a real of the header";
  if (a.head_i3 != b.head_i3 || a.head_i4 != b.head_i4 || a.head_i5 != b.head_i5 ||
      a.head_i6 != b.head_i6 || a.head_i7 != b.head_i7 || a.leaf_num != b.leaf_num ||
      a.tree_num != b.tree_num)
    return "an integer of the header";
  const auto weights = loaded.weights();
  // Sizes are compared before elements, since the loop indexes both sides by one count.
  if (weights.size() != expected.weights.size()) return "the number of weights";
  for (size_t t = 0; t < weights.size(); ++t)
    if (!same(weights[t], expected.weights[t])) return of_tree("the weight", t);
  const auto nodes = loaded.nodes();
  if (nodes.size() != expected.records.size()) return "the number of node records";
  // At least 1, so the division below is defined. With 7 records per tree, index 9 is reported as
  // node 3 of tree 2.
  const size_t per_tree = b.leaf_num > 0 ? static_cast<size_t>(b.leaf_num) : 1;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Model::Node& x = nodes[i];
    const Model::Node& y = expected.records[i];
    if (!same(x.purity_ge, y.purity_ge) || !same(x.purity_lt, y.purity_lt) ||
        x.next_ge != y.next_ge || x.next_lt != y.next_lt || x.cut_var != y.cut_var ||
        !same(x.cut_value, y.cut_value))
      return of_node("a field", i % per_tree, i / per_tree);
  }
  return std::nullopt;
}

}  // namespace bdt::exchange
