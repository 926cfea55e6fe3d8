/*
 * Turns a small model into the text of a tree file and checks it in two ways: against the exact
 * lines expected, and by reading the fields back with read_fixed_fields. The text is one header
 * line, one line of weights, then one line per record, tree after tree. A weight that its columns
 * cannot spell is written as a near value and listed, while sizes that disagree or an integer too
 * wide for its field throw.
 */
#include "exchange/treeindex_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/field_text.h"
#include "exchange/model_fields.h"
#include "input/fixed_columns.h"

namespace bdt::exchange {
namespace {

// The sizes have to agree: two trees of three records make six records, and there is one weight
// per tree. Refusals breaks this rule on purpose.
ModelContent two_trees() {
  ModelContent m;
  m.header.leaf_num = 3;
  m.header.tree_num = 2;
  m.header.ada_boost = 0.5f;
  m.header.purity_cut = 0.5f;
  m.weights = {0.693147182f, 1.25e-7f};
  // The values stand in the order ge purity, lt purity, next_ge, next_lt, cut_var, cut_value;
  // empty braces give a record of zeros.
  m.records = {
      {0.75f, 0.125f, 3, 2, 7, 0.123456789f}, {}, {}, {0.5f, 0.6f, 2, 2, 52, -1.5e30f}, {}, {},
  };
  return m;
}

// Drops the line ends but keeps empty lines, which the test without trees relies on.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TreeindexText, TheFileAsWritten) {
  const TreeindexText written = treeindex_text(two_trees());
  const std::string& text = written.text;
  EXPECT_TRUE(written.inexact.empty());
  // Texts are right-aligned in their columns and carry just the digits that read back as the same
  // float: 0.693147182f needs only 0.6931472.
  const std::vector<std::string> expected = {
      "         0.         0.          0          0          0          0          0          3"
      "          2         0.        0.5        0.5         0.",
      "    0.6931472  0.000000125",
      "         0.75        0.125            3            2            7   0.12345679",
      "           0.           0.            0            0            0           0.",
      "           0.           0.            0            0            0           0.",
      "          0.5          0.6            2            2           52      -1.5E30",
      "           0.           0.            0            0            0           0.",
      "           0.           0.            0            0            0           0.",
  };
  EXPECT_EQ(lines_of(text), expected);
}

// Every field read back by the program's own reader is the value given.
TEST(TreeindexText, ReadsBackAsGiven) {
  const ModelContent m = two_trees();
  const auto lines = lines_of(treeindex_text(m).text);
  ASSERT_EQ(lines.size(), 8u);
  FieldValue h[13];
  // A false result means that all fields were read. The array counts from 0, so h[7] is the
  // header's eighth field.
  ASSERT_FALSE(read_fixed_fields(lines[0], header_layout, 13, h));
  EXPECT_EQ(h[7].integer, 3);
  EXPECT_EQ(h[8].integer, 2);
  EXPECT_EQ(h[10].real, 0.5f);
  EXPECT_EQ(h[11].real, 0.5f);
  FieldValue w[2];
  ASSERT_FALSE(read_fixed_fields(lines[1], weights_layout, 2, w));
  EXPECT_EQ(w[0].real, m.weights[0]);
  EXPECT_EQ(w[1].real, m.weights[1]);
  for (size_t r = 0; r < m.records.size(); ++r) {
    FieldValue f[6];
    ASSERT_FALSE(read_fixed_fields(lines[2 + r], node_layout, 6, f));
    const Model::Node& n = m.records[r];
    EXPECT_EQ(f[0].real, n.purity_ge);
    EXPECT_EQ(f[1].real, n.purity_lt);
    EXPECT_EQ(f[2].integer, n.next_ge);
    EXPECT_EQ(f[3].integer, n.next_lt);
    EXPECT_EQ(f[4].integer, n.cut_var);
    EXPECT_EQ(f[5].real, n.cut_value);
  }
}

TEST(TreeindexText, AWeightTheColumnsCannotHoldIsListed) {
  ModelContent m = two_trees();
  // Moves away from zero one float at a time until the weight's columns have no exact text for the
  // value.
  float w = -1.23456789e-20f;
  while (exact_text(w, kWeightField)) w = std::nextafter(w, -1.0f);
  m.weights[1] = w;
  const TreeindexText written = treeindex_text(m);
  const std::vector<InexactValue>& inexact = written.inexact;
  ASSERT_EQ(inexact.size(), 1u);
  // as_read holds the model as a reader of the text will get it, with the replaced weight in place
  // of the wanted one.
  EXPECT_EQ(written.as_read.weights[1], inexact[0].written);
  EXPECT_EQ(written.as_read.weights[0], m.weights[0]);
  EXPECT_EQ(inexact[0].what, "the weight of tree 2");
  EXPECT_EQ(inexact[0].wanted, w);
  EXPECT_NE(inexact[0].written, w);
  EXPECT_LT(std::fabs(inexact[0].written - w), std::fabs(w) * 1e-7f);
}

TEST(TreeindexText, Refusals) {
  ModelContent sizes = two_trees();
  // Leaves one weight for two trees.
  sizes.weights.pop_back();
  EXPECT_THROW(treeindex_text(sizes), std::invalid_argument);
  ModelContent wide = two_trees();
  wide.header.head_i3 = -2000000000;  // eleven columns, the field has ten
  EXPECT_THROW(treeindex_text(wide), std::invalid_argument);
}

TEST(TreeindexText, NoTreesStillHasItsWeightsLine) {
  ModelContent m;
  // The second line is empty but must still be there.
  EXPECT_EQ(lines_of(treeindex_text(m).text).size(), 2u);
}

}  // namespace
}  // namespace bdt::exchange
