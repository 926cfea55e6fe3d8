/*
 * Loads one tree set from the model file into headinfo, alphadat and treeinfo at index k - 1. The
 * header line gives the sizes, which decide how many weight lines and node lines follow.
 * ModelLines hands out the lines in order and counts them, so that a missing line or a bad field
 * is reported with its place. Once the nodes are stored and the file is closed, check_model looks
 * at the set, and a problem it finds is traced back to the line and columns it came from.
 */
#include <string>

#include "input/input_failure.h"
#include "input/model_check.h"
#include "state/analysis_state.h"
#include "tests/input/reference/fixed_columns.h"
#include "tests/input/reference/reference_readers.h"
#include "tests/input/reference/text_file.h"

namespace bdt::test::reference {
namespace {

// Columns beyond the widest layout (143) are never looked at.
constexpr size_t kKeptColumns = 160;

std::string at_line(long line) {
  return std::string(kModelFile) + ", line " + std::to_string(line);
}

std::string field_place(long line, int field, int first, int last) {
  return at_line(line) + ", field " + std::to_string(field) + " (columns " + std::to_string(first) +
         "-" + std::to_string(last) + ")";
}

// Holds one line at a time. The view that need() returns points into line_, so it is good only
// until the next need() or read().
class ModelLines {
 public:
  explicit ModelLines(TextFile& file) : file_(file) {}

  // The next line, which the model needs; `what` names it for the message.
  std::string_view need(const std::string& what) {
    // Counted here, not taken from the file: a last line without a line
    // feed leaves the file's count on that line.
    ++number_;
    if (!file_.read_line(line_, kKeptColumns)) {
      // read_line returns false for a failed read as well as for the end of the file, so the
      // failure is ruled out first.
      if (file_.failed())
        input_failure(std::string("cannot read ") + kModelFile + ": " + file_.error());
      input_failure(std::string(kModelFile) + ": the file ends after line " +
                    std::to_string(number_ - 1) + ", expected " + what + " on line " +
                    std::to_string(number_));
    }
    return line_;
  }

  void read(const std::string& what, const FixedLayout& layout, int count, FieldValue* values) {
    const std::string_view line = need(what);
    if (auto error = read_fixed_fields(line, layout, count, values))
      input_failure(field_place(number_, error->field, error->first_column, error->last_column) +
                    " of " + what + ": found " + quoted(error->text) + ", expected " +
                    (error->kind == FieldKind::integer ? "an integer" : "a real number"));
  }

  long number() const { return number_; }
  void close() { file_.close(); }

 private:
  TextFile& file_;
  std::string line_;
  long number_ = 0;
};

// field is the 1-based position in the header: 8, for leaf_num, gives columns 79-88.
void refuse_size(long line, int field, const char* name, int32_t value, int32_t limit,
                 const char* unit) {
  const FixedField& f = header_layout.fields[static_cast<size_t>(field - 1)];
  input_failure(field_place(line, field, f.first_column, f.first_column + f.width - 1) + ": " +
                name + " " + std::to_string(value) + " is more than the " + std::to_string(limit) +
                " " + unit + " the program holds");
}

}  // namespace

void readin_treeindex(const int32_t& k) {
  // readin_treeindex_from indexes the arrays with k - 1 and has no such test, so whoever calls it
  // directly must keep k within 1 to kMaxSets.
  if (k < 1 || k > kMaxSets) input_failure("tree set " + std::to_string(k) + " does not exist");
  TextFile file;
  if (!file.open(kModelFile))
    input_failure(std::string("cannot open ") + kModelFile + ": " + file.error());
  readin_treeindex_from(file, k);
}

void readin_treeindex_from(TextFile& file, const int32_t& k) {
  const int s = k - 1;
  ModelLines lines(file);

  FieldValue h[13];
  lines.read("the header line", header_layout, 13, h);
  const int32_t leaf_num = h[7].integer;
  const int32_t tree_num = h[8].integer;
  // These limits bound the tree and node indexes of the loops below, so they come before any
  // store; a refused header leaves headinfo as it was. Zero or negative sizes pass and make the
  // loops empty.
  if (tree_num > kMaxTrees)
    refuse_size(lines.number(), 9, "tree_num", tree_num, kMaxTrees, "trees");
  if (leaf_num > kMaxNodes)
    refuse_size(lines.number(), 8, "leaf_num", leaf_num, kMaxNodes, "node records per tree");

  headinfo.head_r1[s] = h[0].real;
  headinfo.head_r2[s] = h[1].real;
  headinfo.head_i3[s] = h[2].integer;
  headinfo.head_i4[s] = h[3].integer;
  headinfo.head_i5[s] = h[4].integer;
  headinfo.head_i6[s] = h[5].integer;
  headinfo.head_i7[s] = h[6].integer;
  headinfo.leaf_num[s] = leaf_num;
  headinfo.tree_num[s] = tree_num;
  headinfo.eps_boost[s] = h[9].real;
  headinfo.ada_boost[s] = h[10].real;
  headinfo.purity_cut[s] = h[11].real;
  headinfo.boost_mode[s] = h[12].real;

  // Weights, ten to a line; with no trees one line is still passed over.
  if (tree_num <= 0) lines.need("a weights line");
  for (int32_t first = 0; first < tree_num; first += 10) {
    FieldValue w[10];
    // The last line may be partly used: 23 trees take three lines with counts 10, 10 and 3, and
    // whatever follows the third weight is not looked at.
    const int count = tree_num - first < 10 ? tree_num - first : 10;
    lines.read(
        "the weights of trees " + std::to_string(first + 1) + "-" + std::to_string(first + count),
        weights_layout, count, w);
    for (int p = 0; p < count; ++p) alphadat.alpha[s][first + p] = w[p].real;
  }

  const long first_node_line = lines.number() + 1;
  for (int32_t t = 0; t < tree_num; ++t) {
    // The file holds all nodes of tree 1, then all of tree 2; the line number worked out after
    // check_model relies on this order.
    for (int32_t m = 0; m < leaf_num; ++m) {
      FieldValue f[6];
      lines.read("node " + std::to_string(m + 1) + " of tree " + std::to_string(t + 1), node_layout,
                 6, f);
      treeinfo.purity_ge[s][t][m] = f[0].real;
      treeinfo.purity_lt[s][t][m] = f[1].real;
      treeinfo.next_ge[s][t][m] = f[2].integer;
      treeinfo.next_lt[s][t][m] = f[3].integer;
      treeinfo.cut_var[s][t][m] = f[4].integer;
      treeinfo.cut_value[s][t][m] = f[5].real;
    }
  }
  lines.close();

  // Trees are walked once per event: with no event, no record is ever used.
  if (testinfo.nevt_test <= 0) return;
  // Reached only when nevt_test is positive, so the events must be loaded before the model for
  // this check to run.
  if (auto problem = check_model(k)) {
    // Field 0 stands for a problem with no node field to point at, so the message points at
    // leaf_num in the header.
    if (problem->field == 0)
      input_failure(field_place(1, 8, 79, 88) + ": tree " + std::to_string(problem->tree) + ": " +
                    problem->what);
    const long line = first_node_line + long{problem->tree - 1} * leaf_num + (problem->node - 1);
    const FixedField& f = node_layout.fields[static_cast<size_t>(problem->field - 1)];
    input_failure(field_place(line, problem->field, f.first_column, f.first_column + f.width - 1) +
                  ": tree " + std::to_string(problem->tree) + ", node " +
                  std::to_string(problem->node) + ": " + problem->what);
  }
}

}  // namespace bdt::test::reference
