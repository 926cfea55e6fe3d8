/*
 * Turns a checked model's node records into the forms the scorer runs. The trees are taken in
 * segments of at most kMaxTrees; each tree becomes a program whose cuts go into the segment's one
 * cut table. Once all are in, the table is sorted, and the segment's passes are built from its
 * programs, with ranks if sort_cuts returned true and with plain values if not.
 */
#include "model/compiled_trees.h"

#include <algorithm>

namespace bdt::model {
namespace {

// The records of one tree in the columns compile_tree reads.
struct TreeColumns {
  std::vector<float> purity_lt, purity_ge, cut_value;
  std::vector<int32_t> next_lt, next_ge, cut_var;

  TreeNodes fill(std::span<const Model::Node> records) {
    purity_lt.clear(), purity_ge.clear(), cut_value.clear();
    next_lt.clear(), next_ge.clear(), cut_var.clear();
    for (const Model::Node& r : records) {
      purity_lt.push_back(r.purity_lt);
      purity_ge.push_back(r.purity_ge);
      cut_value.push_back(r.cut_value);
      next_lt.push_back(r.next_lt);
      next_ge.push_back(r.next_ge);
      cut_var.push_back(r.cut_var);
    }
    // Positional, with lt before ge, the reverse of Model::Node: two swapped columns of one type
    // would still compile.
    return {purity_lt, purity_ge, next_lt, next_ge, cut_value, cut_var};
  }
};

void compile_passes(Segment& segment) {
  const bool ranked = segment.cuts != nullptr;
  for (int32_t first = 0; first < segment.tree_count; first += kPassTrees) {
    CompiledPass pass;
    pass.first_tree = segment.first_tree + first;
    pass.tree_count = std::min(kPassTrees, segment.tree_count - first);
    if (ranked) {
      // Sized before the loop because programs keeps pointers to its elements, which growth would
      // invalidate.
      pass.ranked.resize(static_cast<size_t>(pass.tree_count));
      std::vector<const RankedProgram*> programs;
      for (int32_t i = 0; i < pass.tree_count; ++i) {
        rank_program(*segment.cuts, segment.programs[static_cast<size_t>(first + i)],
                     pass.ranked[static_cast<size_t>(i)]);
        programs.push_back(&pass.ranked[static_cast<size_t>(i)]);
      }
      pass.test = CutTest::ranks;
      auto byte_ranks = std::make_unique<PassRanks>();
      // Ranks are the fallback set above; only if rank_pass returns true are the programs narrowed
      // in place and the byte table kept.
      if (rank_pass(*segment.cuts, programs, *byte_ranks)) {
        for (RankedProgram& program : pass.ranked) narrow_program(*byte_ranks, program);
        pass.byte_ranks = std::move(byte_ranks);
        pass.test = CutTest::bytes;
      }
    }
    segment.passes.push_back(std::move(pass));
  }
}

}  // namespace

std::vector<Segment> compile_trees(const Model::Header& header,
                                   const std::vector<Model::Node>& nodes) {
  std::vector<Segment> segments;
  // A negative leaf_num would turn into a huge size_t, so it counts as 0.
  const auto leaf_num = static_cast<size_t>(std::max(header.leaf_num, 0));
  TreeColumns columns;
  for (int32_t first = 0; first < header.tree_num; first += kMaxTrees) {
    Segment segment;
    segment.first_tree = first;
    segment.tree_count = std::min(kMaxTrees, header.tree_num - first);
    segment.programs.resize(static_cast<size_t>(segment.tree_count));
    auto cuts = std::make_unique<CutTable>();
    clear_cuts(*cuts);
    for (int32_t i = 0; i < segment.tree_count; ++i) {
      const auto t = static_cast<size_t>(first + i);
      TreeProgram& program = segment.programs[static_cast<size_t>(i)];
      compile_tree(columns.fill({nodes.data() + t * leaf_num, leaf_num}), header.purity_cut,
                   program);
      add_cuts(*cuts, program);
    }
    // Needs the cuts of every tree of the segment, and comes before compile_passes, which takes a
    // null segment.cuts as a test on values.
    if (sort_cuts(*cuts)) segment.cuts = std::move(cuts);
    compile_passes(segment);
    segments.push_back(std::move(segment));
  }
  return segments;
}

}  // namespace bdt::model
