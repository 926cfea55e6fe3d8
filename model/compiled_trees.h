// A model's trees prepared once for scoring, then only read, by any number
// of threads: tree programs, their cuts ranked per segment of at most
// kMaxTrees trees (the size of a cut table), and the byte ranks of each
// pass of 200 trees, as the program prepares one tree set.
#pragma once

#include <bdteval/model.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "scoring/cut_ranks.h"
#include "scoring/pass_plan.h"
#include "scoring/tree_program.h"

namespace bdt::model {

inline constexpr int32_t kPassTrees = kPassGroups * kGroupTrees;

struct CompiledPass {
  int32_t first_tree = 0;  // 0-based, in the model
  int32_t tree_count = 0;
  CutTest test = CutTest::values;
  std::unique_ptr<PassRanks> byte_ranks;  // CutTest::bytes
  std::vector<RankedProgram> ranked;      // the pass's trees (narrowed with bytes)
};

struct Segment {
  int32_t first_tree = 0;
  int32_t tree_count = 0;
  std::unique_ptr<CutTable> cuts;     // when the segment's cuts are ranked
  std::vector<TreeProgram> programs;  // the segment's trees
  std::vector<CompiledPass> passes;
};

// Fills `segments` from the model's records, which must hold at most
// kMaxNodes records per tree and have passed the walk checks.
std::vector<Segment> compile_trees(const Model::Header& header,
                                   const std::vector<Model::Node>& nodes);

}  // namespace bdt::model

namespace bdt {

struct Model::Compiled {
  Header header{};
  std::vector<float> weights;
  std::vector<Node> nodes;
  std::vector<std::string> warnings;
  bool compiled = false;  // trees small enough for the programs; else walked one by one
  std::vector<model::Segment> segments;
};

}  // namespace bdt
