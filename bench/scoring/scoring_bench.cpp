// The straightforward and the production scoring and scan, side by side on
// the full-size case. Run the whole binary: each pair is meant to be read
// together.
//   ns_per_tree_event: time of one tree over one event
//   scan at ntree = 1000: one check_purity call once all trees are in
#include <benchmark/benchmark.h>

#include "bench/scoring/full_size_inputs.h"
#include "bench/scoring/quiet_stdout.h"
#include "output/check_purity.h"
#include "scoring/reference_scoring.h"
#include "scoring/score_set.h"
#include "state/analysis_state.h"

namespace bdt::bench {
namespace {

constexpr int32_t kSet = 1;
constexpr int32_t kStraightforwardTrees = 10;  // a full run of it takes minutes

void no_scan(const int32_t&, const float*) {}

void per_tree_event(benchmark::State& state, int32_t trees) {
  const double items = double{1e-9} * trees * testinfo.nevt_test;
  state.counters["ns_per_tree_event"] =
      benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WalkStraightforward(benchmark::State& state) {
  load_full_size_inputs();
  const int32_t all_trees = headinfo.tree_num[kSet - 1];
  headinfo.tree_num[kSet - 1] = kStraightforwardTrees;
  for (auto _ : state) {
    alphadat.alpha_sum = 0.0f;
    reference_score_set(kSet, no_scan);
    benchmark::DoNotOptimize(tree_combined);
  }
  headinfo.tree_num[kSet - 1] = all_trees;
  per_tree_event(state, kStraightforwardTrees);
}

void walk_production(benchmark::State& state, const BlockKernels& kernels) {
  load_full_size_inputs();
  for (auto _ : state) {
    alphadat.alpha_sum = 0.0f;
    score_set_with(kSet, no_scan, kernels);
    benchmark::DoNotOptimize(tree_combined);
  }
  per_tree_event(state, headinfo.tree_num[kSet - 1]);
}

void BM_WalkProduction(benchmark::State& state) { walk_production(state, best_kernels()); }
void BM_WalkProductionPortable(benchmark::State& state) { walk_production(state, portable_kernels()); }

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

void BM_ScanStraightforward(benchmark::State& state) { scan(state, reference_check_purity); }
void BM_ScanProduction(benchmark::State& state) { scan(state, check_purity); }

BENCHMARK(BM_WalkStraightforward)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkProduction)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkProductionPortable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ScanStraightforward)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanProduction)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace bdt::bench

BENCHMARK_MAIN();
