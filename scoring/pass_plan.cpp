/*
 * Takes a run of event blocks through one pass: prepare_run puts each block into the form in which
 * the pass tests its cuts, and score_run_group then adds one tree group's votes to the scores,
 * reading the blocks prepared before.
 */
#include "scoring/pass_plan.h"

#include <algorithm>

namespace bdt {

void prepare_run(const PassPlan& pass, const BlockKernels& kernels, EventRecords events,
                 const RankBlock* ranks, int32_t count, RunBlocks& run) {
  // Only the pointer is kept, so the ranks must outlive the scoring of the run.
  run.ranks = ranks;
  for (int32_t r = 0; r < count; ++r) {
    switch (pass.test) {
      case CutTest::values: {
        const auto first = static_cast<size_t>(r) * kBlockEvents;
        // Of 100 events, block 0 takes 64 and block 1 the other 36, which load_block pads.
        kernels.load_block(
            events.subspan(first, std::min<size_t>(kBlockEvents, events.size() - first)),
            run.values[r]);
        break;
      }
      case CutTest::ranks: break;
      case CutTest::bytes: narrow_block(*pass.byte_ranks, ranks[r], run.bytes[r]); break;
    }
  }
}

void score_run_group(const PassPlan& pass, int32_t g, const BlockKernels& kernels,
                     const RunBlocks& run, int32_t count, const float* in, float* out,
                     uint64_t* votes) {
  const TreeGroup& group = pass.group[g];
  if (pass.test == CutTest::bytes) {
    kernels.score_byte_ranked_blocks(group, run.bytes, count, in, out, votes);
    return;
  }
  for (int32_t r = 0; r < count; ++r) {
    const int32_t at = r * kBlockEvents;
    votes[r] = pass.test == CutTest::ranks
                   ? kernels.score_ranked_block(group, run.ranks[r], in + at, out + at)
                   : kernels.score_block(group, run.values[r], in + at, out + at);
  }
}

}  // namespace bdt
