// treeindex.dat through the fixed-column reader and the model checks.
#include <algorithm>
#include <bitset>
#include <string>
#include <string_view>

#include "fuzz/entries/support.h"
#include "input/model_records.h"
#include "input/readers.h"
#include "input/text_file.h"
#include "state/analysis_state.h"

namespace bdt::fuzz {
namespace {

// Independent of the reader's check: follows every walk of tree t breadth
// first, one step at a time. A walk that has not ended after leaf_num split
// nodes has met one of them twice, so it can go on for ever.
bool walks_stay_inside(int32_t t, int32_t leaf_num) {
  if (leaf_num < 1 || leaf_num > kMaxNodes) return false;
  const auto& next_lt = treeinfo.next_lt[0][t - 1];
  const auto& next_ge = treeinfo.next_ge[0][t - 1];
  const auto& cut_var = treeinfo.cut_var[0][t - 1];
  if (next_lt[0] == 0) return false;  // the first step is taken from node 1
  std::bitset<kMaxNodes + 1> at;      // split nodes some walk stands on
  at.set(1);
  for (int32_t step = 0; step < leaf_num; ++step) {
    std::bitset<kMaxNodes + 1> next;
    for (int32_t n = 1; n <= leaf_num; ++n) {
      if (!at.test(static_cast<size_t>(n))) continue;
      if (cut_var[n - 1] < 1 || cut_var[n - 1] > kEventVars) return false;
      for (const int32_t d : {next_lt[n - 1], next_ge[n - 1]}) {
        if (d < 1 || d > leaf_num) return false;
        if (next_lt[d - 1] != 0) next.set(static_cast<size_t>(d));
      }
    }
    if (next.none()) return true;
    at = next;
  }
  return false;
}

bool model_walks_stay_inside() {
  for (int32_t t = 1; t <= headinfo.tree_num[0]; ++t)
    if (!walks_stay_inside(t, headinfo.leaf_num[0])) return false;
  return true;
}

// The messages of the model checks name the tree right after the place
// ("treeindex.dat, line 3, field 5 (columns 54-65): tree 1, ..."); those of
// unreadable fields go on after the columns (" of node 1 ...: found ...",
// where the text found may hold anything) and those of sizes beyond the
// blocks name tree_num or leaf_num.
bool is_model_check_refusal(std::string_view message) {
  const size_t close = message.find(')');
  return close != std::string_view::npos && message.substr(close).starts_with("): tree ");
}

// The parser into arrays of its own, as the model library runs it: its
// message, or empty when it accepts.
std::string parser_message(std::string_view bytes, ModelRecords& records) {
  TextFile file;
  file.open_bytes(kModelFile, bytes);
  RecordsSink sink(records);
  try {
    parse_treeindex(file, {kModelFile, {kMaxTrees, kMaxNodes}, true}, sink);
  } catch (const InputError& e) { return e.what(); }
  return {};
}

}  // namespace

int model_input(const uint8_t* data, size_t size) {
  throw_on_input_failure();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ModelRecords records;
  const std::string parsed = parser_message(bytes, records);
  TextFile file;
  file.open_bytes(kModelFile, bytes);
  testinfo.nevt_test = 1;  // with no event the checks are rightly skipped
  try {
    readin_treeindex_from(file, 1);
  } catch (const InputRefused& refusal) {
    require(parsed == refusal.what(), "the parser and the program refuse differently");
    if (is_model_check_refusal(refusal.what()))
      require(!model_walks_stay_inside(), "a model whose walks all stay inside was refused");
    return 0;
  }
  require(parsed.empty(), "the parser refused what the program accepts");
  require(records.nodes.size() == size_t{static_cast<uint32_t>(std::max(headinfo.tree_num[0], 0))} *
                                      static_cast<uint32_t>(std::max(headinfo.leaf_num[0], 0)),
          "the parser read another number of node records");
  require(headinfo.tree_num[0] <= kMaxTrees && headinfo.leaf_num[0] <= kMaxNodes,
          "a model larger than the node tables was accepted");
  require(model_walks_stay_inside(), "a model with a walk leaving the node tables was accepted");
  return 0;
}

}  // namespace bdt::fuzz
