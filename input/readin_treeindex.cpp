/*
 * Loads one tree set of the global model arrays from the model file. parse_treeindex drives the
 * work and hands the header, tree weights and node records to a NodeTables, which writes them
 * straight into the globals under the set's index. An InputError thrown on the way is passed to
 * input_failure with its message.
 */
#include <string>

#include "input/input_failure.h"
#include "input/readers.h"
#include "input/text_file.h"
#include "input/treeindex_parser.h"
#include "state/analysis_state.h"

namespace bdt {
namespace {

// Tree set s (0-based) of the node tables, as the parser fills it.
class NodeTables {
 public:
  explicit NodeTables(int s) : s_(s) {}

  void header(const ModelHeader& h) {
    headinfo.head_r1[s_] = h.head_r1;
    headinfo.head_r2[s_] = h.head_r2;
    headinfo.head_i3[s_] = h.head_i3;
    headinfo.head_i4[s_] = h.head_i4;
    headinfo.head_i5[s_] = h.head_i5;
    headinfo.head_i6[s_] = h.head_i6;
    headinfo.head_i7[s_] = h.head_i7;
    headinfo.leaf_num[s_] = h.leaf_num;
    headinfo.tree_num[s_] = h.tree_num;
    headinfo.eps_boost[s_] = h.eps_boost;
    headinfo.ada_boost[s_] = h.ada_boost;
    headinfo.purity_cut[s_] = h.purity_cut;
    headinfo.boost_mode[s_] = h.boost_mode;
    // A negative leaf_num counts as 0: cast to size_t, -1 would become a huge length in links().
    records_ = static_cast<size_t>(h.leaf_num < 0 ? 0 : h.leaf_num);
  }
  void weight(int32_t t, float w) { alphadat.alpha[s_][t] = w; }
  // t and m index the arrays unchecked; the limits kMaxTrees and kMaxNodes go to the parser
  // instead.
  void node(int32_t t, int32_t m, const NodeRecord& r) {
    treeinfo.purity_ge[s_][t][m] = r.purity_ge;
    treeinfo.purity_lt[s_][t][m] = r.purity_lt;
    treeinfo.next_ge[s_][t][m] = r.next_ge;
    treeinfo.next_lt[s_][t][m] = r.next_lt;
    treeinfo.cut_var[s_][t][m] = r.cut_var;
    treeinfo.cut_value[s_][t][m] = r.cut_value;
  }
  // The lengths come from header(), so it has to run first; until then they are 0.
  TreeLinks links(int32_t t) const {
    return {{treeinfo.next_lt[s_][t], records_},
            {treeinfo.next_ge[s_][t], records_},
            {treeinfo.cut_var[s_][t], records_}};
  }
  void warning(const std::string& message) { input_warning(message); }

 private:
  int s_;
  size_t records_ = 0;
};

}  // namespace

void readin_treeindex(const int32_t& k) {
  // Checked before k - 1 becomes an array index: k = 0 would give -1.
  if (k < 1 || k > kMaxSets) input_failure("tree set " + std::to_string(k) + " does not exist");
  TextFile file;
  if (!file.open(kModelFile))
    input_failure(std::string("cannot open ") + kModelFile + ": " + file.error());
  readin_treeindex_from(file, k);
}

void readin_treeindex_from(TextFile& file, const int32_t& k) {
  NodeTables tables(k - 1);
  // Trees are walked once per event: with no event, no record is ever used.
  const ModelParse how{kModelFile, {kMaxTrees, kMaxNodes}, testinfo.nevt_test > 0};
  try {
    parse_treeindex(file, how, tables);
  } catch (const InputError& e) { input_failure(e.what()); }
}

}  // namespace bdt
