#include "input/treeindex_parser.h"

#include "input/input_failure.h"
#include "input/likely_cause.h"
#include "input/readers.h"

namespace bdt::treeindex {
namespace {

// Longer than any model line needs (143 columns are read, and text after
// them is ignored): a longer line, or an endless device, is refused rather
// than read without bound.
constexpr size_t kMaxLineBytes = 4096;
constexpr long kHeaderLine = 1;

std::string at_line(const char* name, long line) {
  return std::string(name) + ", line " + std::to_string(line);
}

std::string field_place(const char* name, long line, int field, int first, int last) {
  return at_line(name, line) + ", field " + std::to_string(field) + " (columns " +
         std::to_string(first) + "-" + std::to_string(last) + ")";
}

// Field `field` (1-based) of a line of `layout`, its columns from the layout.
std::string field_place(const char* name, long line, const FixedLayout& layout, int field) {
  const FixedField& f = layout.fields[static_cast<size_t>(field - 1)];
  return field_place(name, line, field, f.first_column, f.first_column + f.width - 1);
}

// What a line holds, for the messages; only spelt out when one is needed.
std::string text_of(const ModelLines::What& what) {
  switch (what.kind) {
    case ModelLines::Kind::header: return "the header line";
    case ModelLines::Kind::weights_line: return "a weights line";
    case ModelLines::Kind::weights:
      return "the weights of trees " + std::to_string(what.first) + "-" + std::to_string(what.last);
    case ModelLines::Kind::node: break;
  }
  return "node " + std::to_string(what.first) + " of tree " + std::to_string(what.last);
}

}  // namespace

void ModelLines::read(const What& what, const FixedLayout& layout, int count, FieldValue* values) {
  need(what, &layout, count, values);
}

void ModelLines::skip(const What& what) { need(what, nullptr, 0, nullptr); }

// The next line, which the model needs. A line beyond the length bound is
// refused, after its fields (when `layout` is given) are read, so that a
// field that is no number is reported as such.
std::string_view ModelLines::need(const What& what, const FixedLayout* layout, int count,
                                  FieldValue* values) {
  // Counted here, not taken from the file: a last line without a line feed
  // leaves the file's count on that line.
  ++number_;
  const auto read_fields = [&] {
    if (!layout) return;
    if (auto error = read_fixed_fields(line_, *layout, count, values))
      throw InputError(
          field_place(name_, number_, error->field, error->first_column, error->last_column) +
          " of " + text_of(what) + ": found " + quoted(error->text) + ", expected " +
          (error->kind == FieldKind::integer ? "an integer" : "a real number"));
  };
  switch (file_.next_line(line_, kMaxLineBytes)) {
    case TextFile::LineRead::line: read_fields(); return line_;
    case TextFile::LineRead::too_long:
      read_fields();
      throw InputError(at_line(name_, number_) + ": the line goes on beyond " +
                       std::to_string(kMaxLineBytes) + " bytes, far more than " + text_of(what) +
                       " needs");
    case TextFile::LineRead::end_of_file: break;
  }
  if (file_.failed()) throw InputError(std::string("cannot read ") + name_ + ": " + file_.error());
  throw InputError(std::string(name_) + ": the file ends after line " +
                   std::to_string(number_ - 1) + ", expected " + text_of(what) + " on line " +
                   std::to_string(number_));
}

void ModelLines::refuse_size(int field, const char* name, int32_t value, int32_t limit,
                             const char* unit) const {
  throw InputError(field_place(name_, number_, header_layout, field) + ": " + name + " " +
                   std::to_string(value) + " is more than the " + std::to_string(limit) + " " +
                   unit + " the program holds");
}

void ModelLines::refuse_tree(const ModelProblem& problem, int32_t leaf_num,
                             long first_node_line) const {
  if (problem.field == 0)
    throw InputError(field_place(name_, kHeaderLine, header_layout, kLeafNumField) + ": tree " +
                     std::to_string(problem.tree) + ": " + problem.what);
  const long line = first_node_line + long{problem.tree - 1} * leaf_num + (problem.node - 1);
  throw InputError(field_place(name_, line, node_layout, problem.field) + ": tree " +
                   std::to_string(problem.tree) + ", node " + std::to_string(problem.node) + ": " +
                   problem.what);
}

ModelHeader header_of(const FieldValue (&h)[13]) {
  return {h[0].real,    h[1].real,    h[2].integer, h[3].integer, h[4].integer,
          h[5].integer, h[6].integer, h[7].integer, h[8].integer, h[9].real,
          h[10].real,   h[11].real,   h[12].real};
}

std::string header_warning(const char* name, std::string_view header_line, int32_t tree_num) {
  if (tree_num > 0 || !looks_like_event_counts(header_line)) return {};
  return std::string(name) + ": this looks like an event file: are " + kEventFile + " and " +
         kModelFile + " swapped? (line 1 reads " + quoted(header_line) + ", a model without trees)";
}

std::string tree_num_warning(const char* name, int32_t tree_num) {
  if (tree_num >= 0) return {};
  return field_place(name, kHeaderLine, header_layout, kTreeNumField) + ": tree_num is " +
         std::to_string(tree_num) + ", below 0: read as a model without trees";
}

}  // namespace bdt::treeindex
