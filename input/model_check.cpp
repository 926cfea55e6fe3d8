/*
 * Walks one tree's links depth-first from node 1 and returns the first problem met, or nothing
 * when every reachable path ends at a terminal record. Marks tell nodes on the current path from
 * finished ones, which separates a loop from two branches that merely share a subtree. Records no
 * walk reaches are not looked at.
 */
#include "input/model_check.h"

#include "state/analysis_state.h"  // kEventVars

namespace bdt {
namespace {

// Node-line field numbers, for the diagnostics.
constexpr int kFieldNextGe = 3;
constexpr int kFieldNextLt = 4;
constexpr int kFieldCutVar = 5;

}  // namespace

std::optional<ModelProblem> TreeChecker::check(int32_t t, int32_t leaf_num,
                                               const TreeLinks& links) {
  const auto& next_lt = links.next_lt;
  const auto& next_ge = links.next_ge;
  const auto& cut_var = links.cut_var;

  // Must come before the root test, which reads index 0 and needs at least one record.
  if (leaf_num < 1)
    return ModelProblem{t, 1, 0,
                        "the tree has no node records (leaf_num " + std::to_string(leaf_num) +
                            "), but every walk starts at node 1"};
  if (next_lt[0] == 0)
    return ModelProblem{
        t, 1, kFieldNextLt,
        "node 1 is terminal (next_lt 0), but every walk takes its first step from node 1"};

  // Depth-first over the split nodes, with an explicit stack: a walk loops
  // exactly when a branch re-enters a split node on the current path.
  const auto records = static_cast<size_t>(leaf_num);
  mark_.assign(records, Mark::unseen);
  // A node is pushed only while unseen and is marked at once, so depth never exceeds the number of
  // records and the stack never grows during the walk; the reference to the top frame stays valid.
  stack_.resize(records + 1);
  size_t depth = 0;
  stack_[depth++] = {1, 0};
  mark_[0] = Mark::on_path;

  while (depth > 0) {
    Frame& top = stack_[depth - 1];
    const int32_t n = top.node;
    const auto i = static_cast<size_t>(n - 1);
    // Tested once per split node, on its first visit; a terminal record's cut_var is never
    // examined.
    if (top.branch == 0) {
      const int32_t v = cut_var[i];
      if (v < 1 || v > kEventVars)
        return ModelProblem{
            t, n, kFieldCutVar,
            "cut_var " + std::to_string(v) + " lies outside the event values 1..52"};
    }
    if (top.branch == 2) {
      mark_[i] = Mark::done;
      --depth;
      continue;
    }
    const bool lt = top.branch == 0;
    ++top.branch;
    const int32_t next = lt ? next_lt[i] : next_ge[i];
    // The range test has to precede the lookups below, which use next - 1 as an index.
    if (next < 1 || next > leaf_num)
      return ModelProblem{t, n, lt ? kFieldNextLt : kFieldNextGe,
                          std::string(lt ? "next_lt " : "next_ge ") + std::to_string(next) +
                              " lies outside the tree's nodes 1.." + std::to_string(leaf_num)};
    const auto j = static_cast<size_t>(next - 1);
    if (next_lt[j] == 0) continue;  // terminal: the walk ends there
    switch (mark_[j]) {
      // Already explored without a problem, so it is not walked again; this keeps the work linear
      // in the records even when branches join.
      case Mark::done: continue;
      // With 1 leading to 2 and 2 back to 1, node 1 is still on the path when node 2 is examined,
      // so the loop is reported at node 2.
      case Mark::on_path:
        return ModelProblem{t, n, lt ? kFieldNextLt : kFieldNextGe,
                            "a walk can loop: node " + std::to_string(n) + " leads back to node " +
                                std::to_string(next)};
      case Mark::unseen:
        mark_[j] = Mark::on_path;
        stack_[depth++] = {next, 0};
        continue;
    }
  }
  return std::nullopt;
}

}  // namespace bdt
