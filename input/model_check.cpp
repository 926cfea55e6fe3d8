#include "input/model_check.h"

#include <array>

#include "state/analysis_state.h"

namespace bdt {
namespace {

// Node-line field numbers, for the diagnostics.
constexpr int kFieldNextGe = 3;
constexpr int kFieldNextLt = 4;
constexpr int kFieldCutVar = 5;

enum class Mark : uint8_t { unseen, on_path, done };

std::optional<ModelProblem> check_tree(int32_t k, int32_t t, int32_t leaf_num) {
  const auto& next_lt = treeinfo.next_lt[k - 1][t - 1];
  const auto& next_ge = treeinfo.next_ge[k - 1][t - 1];
  const auto& cut_var = treeinfo.cut_var[k - 1][t - 1];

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
  std::array<Mark, max_nodes> mark{};
  struct Frame {
    int32_t node;
    int branch;  // 0: next_lt still to follow, 1: next_ge, 2: both done
  };
  std::array<Frame, max_nodes + 1> stack;
  size_t depth = 0;
  stack[depth++] = {1, 0};
  mark[0] = Mark::on_path;

  while (depth > 0) {
    Frame& top = stack[depth - 1];
    const int32_t n = top.node;
    if (top.branch == 0) {
      const int32_t v = cut_var[n - 1];
      if (v < 1 || v > event_vars)
        return ModelProblem{
            t, n, kFieldCutVar,
            "cut_var " + std::to_string(v) + " lies outside the event values 1..52"};
    }
    if (top.branch == 2) {
      mark[static_cast<size_t>(n - 1)] = Mark::done;
      --depth;
      continue;
    }
    const bool lt = top.branch == 0;
    ++top.branch;
    const int32_t next = lt ? next_lt[n - 1] : next_ge[n - 1];
    if (next < 1 || next > leaf_num)
      return ModelProblem{t, n, lt ? kFieldNextLt : kFieldNextGe,
                          std::string(lt ? "next_lt " : "next_ge ") + std::to_string(next) +
                              " lies outside the tree's nodes 1.." + std::to_string(leaf_num)};
    if (next_lt[next - 1] == 0) continue;  // terminal: the walk ends there
    switch (mark[static_cast<size_t>(next - 1)]) {
      case Mark::done: continue;
      case Mark::on_path:
        return ModelProblem{t, n, lt ? kFieldNextLt : kFieldNextGe,
                            "a walk can loop: node " + std::to_string(n) + " leads back to node " +
                                std::to_string(next)};
      case Mark::unseen:
        mark[static_cast<size_t>(next - 1)] = Mark::on_path;
        stack[depth++] = {next, 0};
        continue;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ModelProblem> check_model(int32_t k) {
  const int32_t tree_num = headinfo.tree_num[k - 1];
  const int32_t leaf_num = headinfo.leaf_num[k - 1];
  for (int32_t t = 1; t <= tree_num; ++t)
    if (auto problem = check_tree(k, t, leaf_num)) return problem;
  return std::nullopt;
}

}  // namespace bdt
