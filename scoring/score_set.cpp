#include "scoring/score_set.h"

#include <algorithm>

#include "output/check_purity.h"
#include "scoring/cut_ranks.h"
#include "scoring/nan_order.h"
#include "scoring/pass_plan.h"
#include "state/analysis_state.h"
#include "state/clear.h"

namespace bdt {
namespace {

// One pass over the events adds kPassGroups groups of ten trees. The events
// are read and turned into blocks once per pass instead of once per group;
// the scores after each group are kept so that every scan still sees the
// state of its own tree.
constexpr int32_t kMaxBlocks = (kMaxEvents + kBlockEvents - 1) / kBlockEvents;

// Working blocks of the scoring, fixed like the rest of the state.
EventTail event_tails[kMaxEvents];  // for the scans: evt_var stays as it is meanwhile
RunBlocks run_blocks;
float run_scores[kRunBlocks * kBlockEvents];  // tree_combined of the run, padded
PassPlan pass;
PassRanks pass_ranks;
// tree_combined after each group, written by the kernels block by block
float group_scores[kPassGroups][kMaxBlocks * kBlockEvents];
uint64_t group_votes[kPassGroups][kMaxBlocks];  // votes of each group's last tree, by block
CutTable cut_table;                             // of the set being scored
RankBlock rank_blocks[kMaxBlocks];              // all events, ranked once per set
TreeProgram set_programs[kMaxTrees];            // of the set being scored, when its cuts are ranked

// Compiles the trees of set k and ranks their cuts and events 1..nevt when
// every column's cuts fit; returns whether they did. The programs are kept
// for the groups, which then only rank them.
bool rank_set(int32_t k, int32_t tree_num, int32_t nevt) {
  clear_cuts(cut_table);
  for (int32_t t = 1; t <= tree_num; ++t) {
    compile_tree(tree_nodes(k, t), headinfo.purity_cut[k - 1], set_programs[t - 1]);
    add_cuts(cut_table, set_programs[t - 1]);
  }
  if (!sort_cuts(cut_table)) return false;
  for (int32_t first = 0; first < nevt; first += kBlockEvents)
    rank_events(cut_table, stored_events(first, std::min(kBlockEvents, nevt - first)),
                rank_blocks[first / kBlockEvents]);
  return true;
}

void compile_group(int32_t k, bool ranked, int32_t first_tree, int32_t last_tree,
                   TreeGroup& group) {
  const int s = k - 1;
  group.size = last_tree - first_tree + 1;
  for (int32_t i = 0; i < group.size; ++i) {
    const int32_t t = first_tree + i;
    if (ranked)
      rank_program(cut_table, set_programs[t - 1], group.ranked[i]);
    else
      compile_tree(tree_nodes(k, t), headinfo.purity_cut[s], group.program[i]);
    const float alpha = alphadat.alpha[s][t - 1];
    group.plus[i] = alpha;
    group.minus[i] = -alpha;
  }
}

// Narrows the ranked programs of the pass to byte ranks when their cuts
// fit; returns whether they did.
bool narrow_pass() {
  const RankedProgram* programs[kPassGroups * kGroupTrees];
  size_t count = 0;
  for (int32_t g = 0; g < pass.groups; ++g)
    for (int32_t i = 0; i < pass.group[g].size; ++i) programs[count++] = &pass.group[g].ranked[i];
  if (!rank_pass(cut_table, {programs, count}, pass_ranks)) return false;
  for (int32_t g = 0; g < pass.groups; ++g)
    for (int32_t i = 0; i < pass.group[g].size; ++i)
      narrow_program(pass_ranks, pass.group[g].ranked[i]);
  return true;
}

// Groups end at every tenth tree and at the last one; `ranked`: the set's
// cuts are ranked. Returns the first tree after the pass.
int32_t plan_pass(int32_t k, bool ranked, int32_t first_tree, int32_t tree_num, bool compile) {
  pass.groups = 0;
  int32_t t = first_tree;
  while (pass.groups < kPassGroups && t <= tree_num) {
    const int32_t last = std::min(tree_num, (t - 1) / kGroupTrees * kGroupTrees + kGroupTrees);
    if (compile) compile_group(k, ranked, t, last, pass.group[pass.groups]);
    pass.last_tree[pass.groups++] = last;
    t = last + 1;
  }
  return t;
}

// Scores events 1..nevt through every group of the pass, starting from
// tree_combined. A group's programs stay in the first-level cache while it
// runs over a run of blocks, which wait their turn in the second level.
// Each group reads the scores of the group before and writes its own.
void score_pass(int32_t nevt, const BlockKernels& kernels) {
  for (int32_t run_first = 0; run_first < nevt; run_first += kRunBlocks * kBlockEvents) {
    const int32_t run_events = std::min(kRunBlocks * kBlockEvents, nevt - run_first);
    const int32_t count = (run_events + kBlockEvents - 1) / kBlockEvents;
    const int32_t first_block = run_first / kBlockEvents;
    prepare_run(pass, kernels, stored_events(run_first, run_events), rank_blocks + first_block,
                count, run_blocks);
    std::fill(
        std::copy(tree_combined + run_first, tree_combined + run_first + run_events, run_scores),
        std::end(run_scores), 0.0f);
    for (int32_t g = 0; g < pass.groups; ++g) {
      const float* in = g == 0 ? run_scores : group_scores[g - 1] + run_first;
      score_run_group(pass, g, kernels, run_blocks, count, in, group_scores[g] + run_first,
                      group_votes[g] + first_block);
    }
  }
}

// Puts the state after group g of the pass in place.
void restore_group(int32_t k, int32_t g, int32_t nevt) {
  std::copy(group_scores[g], group_scores[g] + nevt, tree_combined);
  int32_t* votes = tree_index[k - 1];
  for (int32_t first = 0, b = 0; first < nevt; first += kBlockEvents, ++b) {
    const uint64_t bits = group_votes[g][b];
    const int32_t count = std::min(kBlockEvents, nevt - first);
    for (int32_t e = 0; e < count; ++e)
      votes[first + e] = static_cast<int32_t>((bits >> e) & 1) * 2 - 1;
  }
}

void scan_from_tails(const int32_t& ntree, const float* score) {
  check_purity(ntree, score, event_tails);
}

}  // namespace

void score_set(const int32_t& k) {
  // A scan follows every tenth tree; with fewer trees none reads the tails.
  if (headinfo.tree_num[k - 1] >= 10) copy_event_tails(event_tails);
  score_set_with(k, scan_from_tails, best_kernels());
}

void score_set_with(const int32_t& k, CutScan scan, const BlockKernels& kernels, CutForm form) {
  const int s = k - 1;
  clear_block(tree_combined);
  const int32_t tree_num = headinfo.tree_num[s];
  const int32_t nevt = testinfo.nevt_test;
  // Cleared once: every later write goes to column k, events 1..nevt, and
  // each group rewrites all of those.
  if (tree_num >= 1) clear_block(tree_index);

  // With no event no walk is made, and the model is left unread: the
  // reader checks it only when there are events.
  const bool walks = nevt > 0;
  const bool ranked = walks && form != CutForm::values && rank_set(k, tree_num, nevt);
  pass.byte_ranks = &pass_ranks;
  for (int32_t first = 1; first <= tree_num;) {
    const int32_t next = plan_pass(k, ranked, first, tree_num, walks);
    const bool narrow = ranked && form == CutForm::narrowest && narrow_pass();
    pass.test = narrow ? CutTest::bytes : ranked ? CutTest::ranks : CutTest::values;
    if (walks) score_pass(nevt, kernels);
    int32_t t = first;
    for (int32_t g = 0; g < pass.groups; ++g) {
      if (walks) restore_group(k, g, nevt);
      for (; t <= pass.last_tree[g]; ++t)
        alphadat.alpha_sum = first_nan_sum(alphadat.alpha[s][t - 1], alphadat.alpha_sum);
      if (pass.last_tree[g] % 10 == 0) scan(pass.last_tree[g], tree_combined);
    }
    first = next;
  }
}

}  // namespace bdt
