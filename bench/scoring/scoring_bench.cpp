// The straightforward and the production scoring and scan, side by side on
// the full-size case. Run the whole binary: each pair is meant to be read
// together.
//   ns_per_tree_event: time of one tree over one event
//   scan at ntree = 1000: one check_purity call once all trees are in
// The straightforward walk runs 10 of the 1000 trees (per tree and event it
// costs the same), the production walk all of them: with cuts tested by
// byte ranks, by 16-bit ranks, and by float values as before ranks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/scoring/full_size_inputs.h"
#include "bench/scoring/quiet_stdout.h"
#include "output/check_purity.h"
#include "scoring/block_kernels.h"
#include "scoring/cut_ranks.h"
#include "scoring/score_set.h"
#include "state/analysis_state.h"
#include "tests/reference/reference_scoring.h"

namespace bdt::bench {
namespace {

constexpr int32_t kSet = 1;
constexpr int32_t kStraightforwardTrees = 10;  // a full run of it takes minutes

void no_scan(const int32_t&, const float*) {}

// Times each scoring run itself and reports its cost per tree and event.
template <typename Run>
void per_tree_event(benchmark::State& state, int32_t trees, Run run) {
  double seconds = 0.0;
  for (auto _ : state) {
    alphadat.alpha_sum = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    run();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(tree_combined);
  }
  const double items = static_cast<double>(state.iterations()) * trees * testinfo.nevt_test;
  state.counters["ns_per_tree_event"] = seconds * 1e9 / items;
}

void BM_WalkStraightforward(benchmark::State& state) {
  load_full_size_inputs();
  const int32_t all_trees = headinfo.tree_num[kSet - 1];
  headinfo.tree_num[kSet - 1] = kStraightforwardTrees;
  per_tree_event(state, kStraightforwardTrees, [] { test::reference_score_set(kSet, no_scan); });
  headinfo.tree_num[kSet - 1] = all_trees;
}

void walk_production(benchmark::State& state, const BlockKernels& kernels, CutForm form) {
  load_full_size_inputs();
  per_tree_event(state, headinfo.tree_num[kSet - 1],
                 [&kernels, form] { score_set_with(kSet, no_scan, kernels, form); });
}

// Cuts tested by byte ranks, the ranking of cuts and events included.
void BM_WalkProduction(benchmark::State& state) {
  walk_production(state, best_kernels(), CutForm::narrowest);
}
// Cuts tested by 16-bit ranks.
void BM_WalkProductionRanks(benchmark::State& state) {
  walk_production(state, best_kernels(), CutForm::ranks);
}
// Cuts tested by float value, as before ranks.
void BM_WalkProductionValues(benchmark::State& state) {
  walk_production(state, best_kernels(), CutForm::values);
}
void BM_WalkProductionPortable(benchmark::State& state) {
  walk_production(state, portable_kernels(), CutForm::narrowest);
}

// The part of BM_WalkProduction that ranks: compiling every tree (kept
// for the groups), sorting the cuts, ranking every event value.
CutTable table;
RankBlock rank_block;
TreeProgram program;
void BM_RankSet(benchmark::State& state) {
  load_full_size_inputs();
  const int32_t nevt = testinfo.nevt_test;
  double ranking = 0.0;
  for (auto _ : state) {
    clear_cuts(table);
    for (int32_t t = 1; t <= headinfo.tree_num[kSet - 1]; ++t) {
      compile_tree(tree_nodes(kSet, t), headinfo.purity_cut[kSet - 1], program);
      add_cuts(table, program);
    }
    benchmark::DoNotOptimize(sort_cuts(table));
    const auto start = std::chrono::steady_clock::now();
    for (int32_t first = 0; first < nevt; first += kBlockEvents) {
      rank_events(table, stored_events(first, std::min(kBlockEvents, nevt - first)), rank_block);
      benchmark::DoNotOptimize(rank_block);
    }
    ranking += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_ranking_events"] = ranking * 1e3 / static_cast<double>(state.iterations());
  int32_t most = 0;
  for (int32_t c = 0; c < kEventWords; ++c)
    most = std::max(most, table.start[c + 1] - table.start[c]);
  state.counters["cuts"] = table.start[kEventWords];
  state.counters["most_in_a_column"] = most;
}

// The byte-rank kernel alone: one group of ten trees over a run of 16
// blocks, block by block (0) or as score_set calls it, two blocks at a time
// (1). Both in one binary, so that the pair is compared side by side.
TreeGroup group;
PassRanks pass_ranks;
RankBlock wide_blocks[16];
ByteRankBlock byte_blocks[16];
float block_scores[16 * kBlockEvents];
uint64_t block_votes[16];
void BM_ByteKernel(benchmark::State& state) {
  load_full_size_inputs();
  clear_cuts(table);
  group.size = kGroupTrees;
  for (int32_t t = 1; t <= headinfo.tree_num[kSet - 1]; ++t) {
    compile_tree(tree_nodes(kSet, t), headinfo.purity_cut[kSet - 1], program);
    add_cuts(table, program);
  }
  sort_cuts(table);
  const RankedProgram* programs[kGroupTrees];
  for (int32_t i = 0; i < kGroupTrees; ++i) {
    compile_tree(tree_nodes(kSet, i + 1), headinfo.purity_cut[kSet - 1], group.program[i]);
    rank_program(table, group.program[i], group.ranked[i]);
    group.plus[i] = 1.0f;
    group.minus[i] = -1.0f;
    programs[i] = &group.ranked[i];
  }
  rank_pass(table, programs, pass_ranks);
  for (RankedProgram& ranked : group.ranked) narrow_program(pass_ranks, ranked);
  for (int32_t b = 0; b < 16; ++b) {
    rank_events(table, stored_events(b * kBlockEvents, kBlockEvents), wide_blocks[b]);
    narrow_block(pass_ranks, wide_blocks[b], byte_blocks[b]);
  }
  const BlockKernels& kernels = best_kernels();
  for (auto _ : state) {
    if (state.range(0) == 0) {
      for (int32_t b = 0; b < 16; ++b)
        block_votes[b] = kernels.score_byte_ranked_block(
            group, byte_blocks[b], block_scores + 64 * b, block_scores + 64 * b);
    } else {
      kernels.score_byte_ranked_blocks(group, byte_blocks, 16, block_scores, block_scores,
                                       block_votes);
    }
    benchmark::DoNotOptimize(block_votes);
    benchmark::DoNotOptimize(block_scores);
  }
  state.counters["ns_per_tree_event"] = benchmark::Counter(
      static_cast<double>(16 * kBlockEvents * kGroupTrees),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Leaves the scores and weight sum of all trees in the state.
int32_t score_all_trees() {
  load_full_size_inputs();
  alphadat.alpha_sum = 0.0f;
  score_set_with(kSet, no_scan, best_kernels());
  return headinfo.tree_num[kSet - 1];
}

void scan(benchmark::State& state, CutScan scan_fn) {
  const int32_t ntree = score_all_trees();
  without_stdout([&] {
    for (auto _ : state) scan_fn(ntree, tree_combined);
  });
  state.counters["ntree"] = ntree;
}

EventTail tails[kMaxEvents];
void scan_from_tails(const int32_t& ntree, const float* score) {
  check_purity(ntree, score, tails);
}

void BM_ScanStraightforward(benchmark::State& state) { scan(state, test::reference_check_purity); }
// As score_set runs it: the rows' event words from a copy made once per set.
void BM_ScanProduction(benchmark::State& state) {
  load_full_size_inputs();
  copy_event_tails(tails);
  scan(state, scan_from_tails);
}

BENCHMARK(BM_WalkStraightforward)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkProduction)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkProductionRanks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkProductionValues)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RankSet)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ByteKernel)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Arg(0)->Arg(1);
BENCHMARK(BM_WalkProductionPortable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ScanStraightforward)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanProduction)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace bdt::bench

BENCHMARK_MAIN();
