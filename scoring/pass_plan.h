// One pass of trees through runs of event blocks: how the pass tests its
// cuts and the groups of trees it adds. A plan is made once and then only
// read, so that any number of runs (on any number of threads) can go
// through it, each with blocks of its own.
#pragma once

#include <cstdint>

#include "scoring/block_kernels.h"
#include "scoring/cut_ranks.h"
#include "scoring/event_block.h"

namespace bdt {

inline constexpr int32_t kPassGroups = 20;  // groups of ten trees a pass adds
inline constexpr int32_t kRunBlocks = 16;   // blocks scored group by group: 220 kB

// The form the kernels read the events in (see cut_ranks.h).
enum class CutTest : uint8_t {
  values,  // float cuts on the event values (the groups' programs)
  ranks,   // 16-bit ranks among the cuts of the whole set (the ranked programs)
  bytes,   // byte ranks among the pass's own cuts (the ranked programs, narrowed)
};

struct PassPlan {
  CutTest test = CutTest::values;
  const PassRanks* byte_ranks = nullptr;  // with CutTest::bytes
  int32_t groups = 0;
  int32_t last_tree[kPassGroups];  // 1-based tree count after each group
  TreeGroup group[kPassGroups];
};

// The blocks of one run of up to kRunBlocks blocks, in the pass's form.
struct RunBlocks {
  EventBlock values[kRunBlocks];
  ByteRankBlock bytes[kRunBlocks];
  const RankBlock* ranks = nullptr;  // the run's 16-bit ranks, when the set is ranked
};

// Makes the run's blocks 0 .. count - 1 ready for the pass: the values of
// events[64 i ..] for CutTest::values, the narrowed `ranks[i]` for bytes;
// with 16-bit ranks the kernels read `ranks` as they are.
void prepare_run(const PassPlan& pass, const BlockKernels& kernels, EventRecords events,
                 const RankBlock* ranks, int32_t count, RunBlocks& run);

// Adds group g of the pass to the run's scores: in[0 .. 64 count - 1] to
// out (the same array or apart), votes[i] the last tree's votes of block i.
void score_run_group(const PassPlan& pass, int32_t g, const BlockKernels& kernels,
                     const RunBlocks& run, int32_t count, const float* in, float* out,
                     uint64_t* votes);

}  // namespace bdt
