#include <string>

#include "input/fixed_columns.h"
#include "input/input_failure.h"
#include "input/input_warnings.h"
#include "input/model_check.h"
#include "input/readers.h"
#include "input/text_file.h"
#include "state/analysis_state.h"

namespace bdt {
namespace {

// Longer than any model line needs (143 columns are read, and text after
// them is ignored): a longer line, or an endless device, is refused rather
// than read without bound.
constexpr size_t kMaxLineBytes = 4096;

std::string at_line(long line) {
  return std::string(kModelFile) + ", line " + std::to_string(line);
}

std::string field_place(long line, int field, int first, int last) {
  return at_line(line) + ", field " + std::to_string(field) + " (columns " + std::to_string(first) +
         "-" + std::to_string(last) + ")";
}

// What a line holds, for the messages; only spelt out when one is needed.
struct LineName {
  enum class Kind { header, weights_line, weights, node } kind;
  int32_t first = 0;  // weights: trees first..last; node: node first of tree last
  int32_t last = 0;

  std::string text() const {
    switch (kind) {
      case Kind::header: return "the header line";
      case Kind::weights_line: return "a weights line";
      case Kind::weights:
        return "the weights of trees " + std::to_string(first) + "-" + std::to_string(last);
      case Kind::node: break;
    }
    return "node " + std::to_string(first) + " of tree " + std::to_string(last);
  }
};

// Field `field` (1-based) of a line of `layout`, its columns from the layout.
std::string field_place(long line, const FixedLayout& layout, int field) {
  const FixedField& f = layout.fields[static_cast<size_t>(field - 1)];
  return field_place(line, field, f.first_column, f.first_column + f.width - 1);
}

// The header fields that size the model, 1-based as the messages count them.
constexpr int kLeafNumField = 8;
constexpr int kTreeNumField = 9;
constexpr long kHeaderLine = 1;

class ModelLines {
 public:
  explicit ModelLines(TextFile& file) : file_(file) {}

  // The next line, which the model needs. A line beyond the length bound
  // is refused, after its fields (when `layout` is given) are read, so that
  // a field that is no number is reported as such.
  std::string_view need(const LineName& what, const FixedLayout* layout = nullptr, int count = 0,
                        FieldValue* values = nullptr) {
    // Counted here, not taken from the file: a last line without a line
    // feed leaves the file's count on that line.
    ++number_;
    switch (file_.next_line(line_, kMaxLineBytes)) {
      case TextFile::LineRead::line:
        if (layout) read_fields(line_, what, *layout, count, values);
        return line_;
      case TextFile::LineRead::too_long:
        if (layout) read_fields(line_, what, *layout, count, values);
        input_failure(at_line(number_) + ": the line goes on beyond " +
                      std::to_string(kMaxLineBytes) + " bytes, far more than " + what.text() +
                      " needs");
      case TextFile::LineRead::end_of_file: break;
    }
    if (file_.failed())
      input_failure(std::string("cannot read ") + kModelFile + ": " + file_.error());
    input_failure(std::string(kModelFile) + ": the file ends after line " +
                  std::to_string(number_ - 1) + ", expected " + what.text() + " on line " +
                  std::to_string(number_));
  }

  void read(const LineName& what, const FixedLayout& layout, int count, FieldValue* values) {
    need(what, &layout, count, values);
  }

  long number() const { return number_; }
  // The line read last, until the next read.
  std::string_view current() const { return line_; }
  void close() { file_.close(); }

 private:
  void read_fields(std::string_view line, const LineName& what, const FixedLayout& layout,
                   int count, FieldValue* values) const {
    if (auto error = read_fixed_fields(line, layout, count, values))
      input_failure(field_place(number_, error->field, error->first_column, error->last_column) +
                    " of " + what.text() + ": found " + quoted(error->text) + ", expected " +
                    (error->kind == FieldKind::integer ? "an integer" : "a real number"));
  }

  TextFile& file_;
  std::string_view line_;  // in the file's block
  long number_ = 0;
};

void refuse_size(long line, int field, const char* name, int32_t value, int32_t limit,
                 const char* unit) {
  input_failure(field_place(line, header_layout, field) + ": " + name + " " +
                std::to_string(value) + " is more than the " + std::to_string(limit) + " " + unit +
                " the program holds");
}

}  // namespace

void readin_treeindex(const int32_t& k) {
  if (k < 1 || k > max_sets) input_failure("tree set " + std::to_string(k) + " does not exist");
  TextFile file;
  if (!file.open(kModelFile))
    input_failure(std::string("cannot open ") + kModelFile + ": " + file.error());
  readin_treeindex_from(file, k);
}

void readin_treeindex_from(TextFile& file, const int32_t& k) {
  const int s = k - 1;
  ModelLines lines(file);

  FieldValue h[13];
  lines.read({LineName::Kind::header}, header_layout, 13, h);
  const int32_t leaf_num = h[kLeafNumField - 1].integer;
  const int32_t tree_num = h[kTreeNumField - 1].integer;
  if (tree_num > max_trees)
    refuse_size(lines.number(), kTreeNumField, "tree_num", tree_num, max_trees, "trees");
  if (leaf_num > max_nodes)
    refuse_size(lines.number(), kLeafNumField, "leaf_num", leaf_num, max_nodes,
                "node records per tree");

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

  check_model_header(lines.current(), tree_num);
  // Weights, ten to a line; with no trees one line is still passed over.
  if (tree_num <= 0) lines.need({LineName::Kind::weights_line});
  for (int32_t first = 0; first < tree_num; first += 10) {
    FieldValue w[10];
    const int count = tree_num - first < 10 ? tree_num - first : 10;
    lines.read({LineName::Kind::weights, first + 1, first + count}, weights_layout, count, w);
    for (int p = 0; p < count; ++p) alphadat.alpha[s][first + p] = w[p].real;
  }

  const long first_node_line = lines.number() + 1;
  for (int32_t t = 0; t < tree_num; ++t) {
    for (int32_t m = 0; m < leaf_num; ++m) {
      FieldValue f[6];
      lines.read({LineName::Kind::node, m + 1, t + 1}, node_layout, 6, f);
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
  if (auto problem = check_model(k)) {
    if (problem->field == 0)
      input_failure(field_place(kHeaderLine, header_layout, kLeafNumField) + ": tree " +
                    std::to_string(problem->tree) + ": " + problem->what);
    const long line = first_node_line + long{problem->tree - 1} * leaf_num + (problem->node - 1);
    input_failure(field_place(line, node_layout, problem->field) + ": tree " +
                  std::to_string(problem->tree) + ", node " + std::to_string(problem->node) + ": " +
                  problem->what);
  }
}

}  // namespace bdt
