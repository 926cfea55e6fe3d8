#include "scoring/tree_program.h"

#include <algorithm>
#include <cmath>

namespace bdt {
namespace {

constexpr uint16_t kZeroWord = 52;  // event word 53 always holds 0.0

class Compiler {
 public:
  Compiler(const TreeNodes& tree, float purity_cut, TreeProgram& program)
      : tree_(tree), purity_cut_(purity_cut), program_(program) {}

  uint8_t run() {
    program_.size = 0;
    return split(1);
  }

 private:
  enum class Mark : uint8_t { unseen, on_path, done };

  bool in_tables(int32_t n) const {
    return n >= 1 && static_cast<size_t>(n) <= tree_.next_lt.size();
  }

  uint8_t vote(float purity) const { return purity > purity_cut_ ? kSlotPlus : kSlotMinus; }

  // The value of a branch that enters record `next` with purity `purity`.
  uint8_t branch(int32_t next, float purity) {
    if (!in_tables(next)) return vote(purity);
    if (tree_.next_lt[static_cast<size_t>(next - 1)] == 0) return vote(purity);
    if (mark_[next - 1] == Mark::on_path) return vote(purity);
    return split(next);
  }

  // The value of the walk from split record n on; each record is compiled
  // once, however many branches lead to it.
  uint8_t split(int32_t n) {
    const auto i = static_cast<size_t>(n - 1);
    if (mark_[i] == Mark::done) return slot_[i];
    mark_[i] = Mark::on_path;
    const uint8_t lt = branch(tree_.next_lt[i], tree_.purity_lt[i]);
    const uint8_t ge = branch(tree_.next_ge[i], tree_.purity_ge[i]);
    const float cut = tree_.cut_value[i];
    // Both branches alike, the test cannot change the vote; a NaN cut sends
    // every event the ge way.
    uint8_t result = std::isnan(cut) ? ge : lt;
    if (lt != ge && !std::isnan(cut)) {
      const int32_t var = tree_.cut_var[i];
      const bool known = var >= 1 && var <= kEventWords;
      program_.node[program_.size] = {cut, known ? static_cast<uint16_t>(var - 1) : kZeroWord, lt,
                                      ge};
      result = static_cast<uint8_t>(kFirstNodeSlot + program_.size);
      ++program_.size;
    }
    mark_[i] = Mark::done;
    slot_[i] = result;
    return result;
  }

  const TreeNodes& tree_;
  const float purity_cut_;
  TreeProgram& program_;
  Mark mark_[kMaxNodes] = {};
  uint8_t slot_[kMaxNodes] = {};
};

// Post order puts every node right after its last child, so each mask
// waits on the one before. Ordered by height instead, the nodes of one
// height are independent and overlap.
void order_by_height(TreeProgram& program) {
  const int32_t n = program.size;
  if (n < 2) return;
  int32_t height[kMaxNodes];
  auto height_of = [&](uint8_t slot) {
    return slot < kFirstNodeSlot ? 0 : height[slot - kFirstNodeSlot];
  };
  for (int32_t j = 0; j < n; ++j)
    height[j] =
        1 + std::max(height_of(program.node[j].lt_slot), height_of(program.node[j].ge_slot));
  // Counting sort by height, stable: heights run from 1 to n.
  int32_t start[kMaxNodes + 2] = {};
  for (int32_t j = 0; j < n; ++j) ++start[height[j] + 1];
  for (int32_t h = 1; h <= n + 1; ++h) start[h] += start[h - 1];
  int32_t order[kMaxNodes];
  for (int32_t j = 0; j < n; ++j) order[start[height[j]]++] = j;
  uint8_t new_slot[kFirstNodeSlot + kMaxNodes];
  new_slot[kSlotMinus] = kSlotMinus;
  new_slot[kSlotPlus] = kSlotPlus;
  for (int32_t j = 0; j < n; ++j)
    new_slot[kFirstNodeSlot + order[j]] = static_cast<uint8_t>(kFirstNodeSlot + j);
  ProgramNode sorted[kMaxNodes];
  for (int32_t j = 0; j < n; ++j) {
    ProgramNode node = program.node[order[j]];
    node.lt_slot = new_slot[node.lt_slot];
    node.ge_slot = new_slot[node.ge_slot];
    sorted[j] = node;
  }
  std::copy(sorted, sorted + n, program.node);
  program.result_slot = new_slot[program.result_slot];
}

}  // namespace

void compile_tree(const TreeNodes& tree, float purity_cut, TreeProgram& program) {
  program.result_slot = Compiler(tree, purity_cut, program).run();
  order_by_height(program);
}

}  // namespace bdt
