// The treeindex.dat parser: the header line, the tree weights and the node
// records of one tree model, read by the rules of the fixed-column layouts
// and handed to a sink; a failure is thrown as InputError with the message
// the program prints. The program's readin_treeindex fills the node tables
// through it, the model library its own arrays.
//
// A sink provides
//   void header(const ModelHeader&);           after the header line
//   void weight(int32_t tree, float w);        tree 0-based
//   void node(int32_t tree, int32_t record, const NodeRecord&);   0-based
//   TreeLinks links(int32_t tree) const;       for the checks, after the last node
//   void warning(const std::string&);          a model read, but likely not the one meant
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/fixed_columns.h"
#include "input/input_error.h"
#include "input/model_check.h"
#include "input/text_file.h"

namespace bdt {

struct ModelHeader {
  float head_r1, head_r2;
  int32_t head_i3, head_i4, head_i5, head_i6, head_i7;
  int32_t leaf_num;  // node records per tree
  int32_t tree_num;
  float eps_boost, ada_boost;
  float purity_cut;  // vote threshold
  float boost_mode;  // exactly -1.0 selects the epsilon-boost line
};

// The fields of one node line, in the order of the line.
struct NodeRecord {
  float purity_ge, purity_lt;
  int32_t next_ge, next_lt;  // next_lt 0 marks a terminal record
  int32_t cut_var;           // event value tested, 1..52
  float cut_value;
};

struct ModelLimits {
  int32_t max_trees;  // tree_num beyond: refused
  int32_t max_nodes;  // leaf_num beyond: refused
};

struct ModelParse {
  const char* name;  // the file as the messages name it
  ModelLimits limits;
  bool check;  // check the walks (the program skips it when no event is scored)
};

namespace treeindex {

// The file's lines as the parser takes them; failures thrown as InputError.
class ModelLines {
 public:
  ModelLines(TextFile& file, const char* name) : file_(file), name_(name) {}

  enum class Kind { header, weights_line, weights, node };
  struct What {
    Kind kind;
    int32_t first = 0;  // weights: trees first..last; node: node first of tree last
    int32_t last = 0;
  };

  // The next line, its first `count` fields of `layout` read into values.
  void read(const What& what, const FixedLayout& layout, int count, FieldValue* values);
  // The next line, its fields unread.
  void skip(const What& what);

  long number() const { return number_; }
  std::string_view current() const { return line_; }
  void close() { file_.close(); }

  [[noreturn]] void refuse_size(int field, const char* name, int32_t value, int32_t limit,
                                const char* unit) const;
  [[noreturn]] void refuse_tree(const ModelProblem& problem, int32_t leaf_num,
                                long first_node_line) const;

 private:
  std::string_view need(const What& what, const FixedLayout* layout, int count, FieldValue* values);

  TextFile& file_;
  const char* name_;
  std::string_view line_;  // in the file's block
  long number_ = 0;
};

ModelHeader header_of(const FieldValue (&h)[13]);
// The warning for a header line that is an event file's counts, or empty.
std::string header_warning(const char* name, std::string_view header_line, int32_t tree_num);
// The warning for a tree_num below 0 (read as no trees), or empty.
std::string tree_num_warning(const char* name, int32_t tree_num);

// The header fields that size the model, 1-based as the messages count them.
inline constexpr int kLeafNumField = 8;
inline constexpr int kTreeNumField = 9;

}  // namespace treeindex

// Reads the whole file (and closes it) into `sink`.
template <typename Sink>
void parse_treeindex(TextFile& file, const ModelParse& how, Sink& sink) {
  using namespace treeindex;
  ModelLines lines(file, how.name);

  FieldValue h[13];
  lines.read({ModelLines::Kind::header}, header_layout, 13, h);
  const ModelHeader header = header_of(h);
  if (header.tree_num > how.limits.max_trees)
    lines.refuse_size(kTreeNumField, "tree_num", header.tree_num, how.limits.max_trees, "trees");
  if (header.leaf_num > how.limits.max_nodes)
    lines.refuse_size(kLeafNumField, "leaf_num", header.leaf_num, how.limits.max_nodes,
                      "node records per tree");
  sink.header(header);
  if (auto warning = header_warning(how.name, lines.current(), header.tree_num); !warning.empty())
    sink.warning(warning);
  if (auto warning = tree_num_warning(how.name, header.tree_num); !warning.empty())
    sink.warning(warning);

  // Weights, ten to a line; with no trees one line is still passed over.
  const int32_t tree_num = header.tree_num, leaf_num = header.leaf_num;
  if (tree_num <= 0) lines.skip({ModelLines::Kind::weights_line});
  for (int32_t first = 0; first < tree_num; first += 10) {
    FieldValue w[10];
    const int count = tree_num - first < 10 ? tree_num - first : 10;
    lines.read({ModelLines::Kind::weights, first + 1, first + count}, weights_layout, count, w);
    for (int p = 0; p < count; ++p) sink.weight(first + p, w[p].real);
  }

  const long first_node_line = lines.number() + 1;
  for (int32_t t = 0; t < tree_num; ++t) {
    for (int32_t m = 0; m < leaf_num; ++m) {
      FieldValue f[6];
      lines.read({ModelLines::Kind::node, m + 1, t + 1}, node_layout, 6, f);
      sink.node(t, m, {f[0].real, f[1].real, f[2].integer, f[3].integer, f[4].integer, f[5].real});
    }
  }
  lines.close();

  if (!how.check) return;
  TreeChecker checker;
  for (int32_t t = 1; t <= tree_num; ++t)
    if (auto problem = checker.check(t, leaf_num, sink.links(t - 1)))
      lines.refuse_tree(*problem, leaf_num, first_node_line);
}

}  // namespace bdt
