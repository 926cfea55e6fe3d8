// Model::score: events in chunks of kRunBlocks blocks, each chunk through
// every pass of the model, the chunks shared out among the threads. Every
// event's score is the same sum in the same order whatever the chunk and
// the thread, so the result does not depend on the thread count.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "model/compiled_trees.h"
#include "scoring/nan_order.h"

namespace bdt {
namespace {

constexpr size_t kChunkEvents = size_t{kRunBlocks} * kBlockEvents;

// One thread's blocks: some 600 kB, whatever the number of events.
struct Work {
  EventRecord events[kChunkEvents];
  RankBlock ranks[kRunBlocks];
  RunBlocks run;
  float scores[kChunkEvents];
  uint64_t votes[kRunBlocks];
};

// The passes of one call, their groups ending at every tenth tree and at
// every tree count asked for.
struct Step {
  const model::Segment* segment;
  bool ranks_events;  // the first step of a ranked segment ranks the chunk
  PassPlan plan;
};

// Maps the caller's tree counts, in any order and with repeats, to sorted distinct ones. For {200,
// 10, 200}, trees is {10, 200}, columns is {{1}, {0, 2}} and width is 3, so the scores after 200
// trees are written to columns 0 and 2.
struct Stages {
  std::vector<int32_t> trees;                // distinct tree counts, ascending
  std::vector<std::vector<size_t>> columns;  // the output columns of each
  size_t width = 0;                          // columns per event

  Stages(std::span<const int32_t> stages, int32_t n_trees) : width(stages.size()) {
    // Refused before any score is written, so a bad count leaves out untouched.
    for (const int32_t t : stages)
      if (t < 0 || t > n_trees)
        throw std::invalid_argument("tree count " + std::to_string(t) + " outside 0.." +
                                    std::to_string(n_trees));
    trees.assign(stages.begin(), stages.end());
    std::sort(trees.begin(), trees.end());
    trees.erase(std::unique(trees.begin(), trees.end()), trees.end());
    columns.resize(trees.size());
    for (size_t j = 0; j < stages.size(); ++j)
      columns[static_cast<size_t>(std::lower_bound(trees.begin(), trees.end(), stages[j]) -
                                  trees.begin())]
          .push_back(j);
  }

  // The index of tree count t among trees, or -1.
  int64_t find(int32_t t) const {
    const auto it = std::lower_bound(trees.begin(), trees.end(), t);
    return it != trees.end() && *it == t ? it - trees.begin() : -1;
  }

  void write(int64_t stage, const float* scores, size_t n, float* out) const {
    for (const size_t j : columns[static_cast<size_t>(stage)])
      for (size_t e = 0; e < n; ++e) out[e * width + j] = scores[e];
  }
};

void fill_group(const model::Segment& segment, const model::CompiledPass& pass,
                const std::vector<float>& weights, int32_t first, int32_t last, TreeGroup& group) {
  group.size = last - first;
  for (int32_t i = 0; i < group.size; ++i) {
    const int32_t t = first + i;
    // The two arrays start at different trees: in a segment from tree 0 and a pass from tree 200,
    // tree 205 is programs[205] but ranked[5].
    if (pass.test == CutTest::values)
      group.program[i] = segment.programs[static_cast<size_t>(t - segment.first_tree)];
    else
      group.ranked[i] = pass.ranked[static_cast<size_t>(t - pass.first_tree)];
    const float alpha = weights[static_cast<size_t>(t)];
    group.plus[i] = alpha;
    group.minus[i] = -alpha;
  }
}

// Lays out the trees before last_stage as steps, each holding groups of one pass. The steps come
// in tree order, which the running sum depends on, and are then only read, so all threads share
// them.
std::vector<std::unique_ptr<Step>> plan_steps(const Model::Compiled& model, const Stages& stages,
                                              int32_t last_stage) {
  std::vector<std::unique_ptr<Step>> steps;
  for (const model::Segment& segment : model.segments) {
    bool first_of_segment = true;
    for (const model::CompiledPass& pass : segment.passes) {
      const int32_t end = pass.first_tree + pass.tree_count;
      const model::CompiledPass* step_pass = nullptr;
      for (int32_t t = pass.first_tree; t < end && t < last_stage;) {
        // A new pass always opens a step. So does a full plan, because requested tree counts split
        // groups and a pass can then need more than kPassGroups of them. The first test also keeps
        // steps.back() from being called on an empty vector.
        if (step_pass != &pass || steps.back()->plan.groups == kPassGroups) {
          auto step = std::make_unique<Step>();
          step->segment = &segment;
          step->ranks_events = first_of_segment && segment.cuts;
          step->plan.test = pass.test;
          step->plan.byte_ranks = pass.byte_ranks.get();
          steps.push_back(std::move(step));
          step_pass = &pass;
          first_of_segment = false;
        }
        // The group ends at the next tenth tree, the pass's end or the next
        // tree count asked for, whichever comes first.
        int32_t last = std::min(end, (t / kGroupTrees + 1) * kGroupTrees);
        // upper_bound finds a count strictly above t, so each group has at least one tree. With
        // counts 25 and 40 and t at 20, the groups end at 25, 30 and 40.
        const auto next_stage = std::upper_bound(stages.trees.begin(), stages.trees.end(), t);
        if (next_stage != stages.trees.end()) last = std::min(last, *next_stage);
        PassPlan& plan = steps.back()->plan;
        fill_group(segment, pass, model.weights, t, last, plan.group[plan.groups]);
        // An exclusive 0-based end is also the number of trees summed so far, which score_chunk
        // looks up among the stages.
        plan.last_tree[plan.groups++] = last;
        t = last;
      }
    }
  }
  return steps;
}

void score_chunk(const std::vector<std::unique_ptr<Step>>& steps, const Stages& stages,
                 const float* events, size_t n, size_t stride, float* out, Work& work) {
  for (size_t e = 0; e < n; ++e) {
    std::memcpy(work.events[e], events + e * stride, sizeof(float) * Model::kValues);
    // The record has two entries beyond the row of values, which the memcpy does not set.
    work.events[e][Model::kValues] = 0.0f;
    work.events[e][Model::kValues + 1] = 0.0f;
  }
  const auto blocks = static_cast<int32_t>((n + kBlockEvents - 1) / kBlockEvents);
  // Work may still hold an earlier chunk's sums, so they start again from 0; count 0, if asked
  // for, is written before any tree.
  std::fill(work.scores, work.scores + kChunkEvents, 0.0f);
  if (const int64_t s = stages.find(0); s >= 0) stages.write(s, work.scores, n, out);
  const EventRecords records(work.events, n);
  const BlockKernels& kernels = best_kernels();
  for (const auto& step : steps) {
    // Done once per segment: the ranks stay in work.ranks for the segment's later steps, which
    // would otherwise read those of another segment or chunk.
    if (step->ranks_events)
      for (int32_t b = 0; b < blocks; ++b) {
        const size_t first = static_cast<size_t>(b) * kBlockEvents;
        rank_events(*step->segment->cuts,
                    records.subspan(first, std::min<size_t>(kBlockEvents, n - first)),
                    work.ranks[b]);
      }
    prepare_run(step->plan, kernels, records, work.ranks, blocks, work.run);
    for (int32_t g = 0; g < step->plan.groups; ++g) {
      score_run_group(step->plan, g, kernels, work.run, blocks, work.scores, work.scores,
                      work.votes);
      // plan_steps ended a group at every requested count above 0, so none falls inside a group
      // and goes unwritten.
      if (const int64_t s = stages.find(step->plan.last_tree[g]); s >= 0)
        stages.write(s, work.scores, n, out);
    }
  }
}

// The straightforward walk, for trees of more records than the programs
// hold: the vote of each tree added in tree order, the product first.
void walk_chunk(const Model::Compiled& model, const Stages& stages, const float* events, size_t n,
                size_t stride, float* out) {
  const auto leaf_num = static_cast<size_t>(model.header.leaf_num);
  const int32_t last_stage = stages.trees.empty() ? 0 : stages.trees.back();
  for (size_t e = 0; e < n; ++e) {
    const float* x = events + e * stride;
    float score = 0.0f;
    if (const int64_t s = stages.find(0); s >= 0)
      stages.write(s, &score, 1, out + e * stages.width);
    for (int32_t t = 0; t < last_stage; ++t) {
      const Model::Node* tree = model.nodes.data() + static_cast<size_t>(t) * leaf_num;
      int32_t node = 1;
      float purity;
      // Record 1 is tested before any end is looked for; next_lt is read on the record just
      // entered, so purity comes from the branch that led there.
      do {
        const Model::Node& r = tree[node - 1];
        const bool lt = x[r.cut_var - 1] < r.cut_value;
        purity = lt ? r.purity_lt : r.purity_ge;
        node = lt ? r.next_lt : r.next_ge;
      } while (tree[node - 1].next_lt != 0);
      // A purity equal to the cut votes -1, and so does a NaN.
      const float vote = purity > model.header.purity_cut ? 1.0f : -1.0f;
      score = first_nan_sum(vote * model.weights[static_cast<size_t>(t)], score);
      if (const int64_t s = stages.find(t + 1); s >= 0)
        stages.write(s, &score, 1, out + e * stages.width);
    }
  }
}

}  // namespace

void Model::score(const float* events, size_t count, size_t stride,
                  std::span<const int32_t> stage_list, float* out, int threads) const {
  if (stride < static_cast<size_t>(kValues))
    throw std::invalid_argument("rows of " + std::to_string(stride) + " values, fewer than " +
                                std::to_string(kValues));
  const Stages stages(stage_list, n_trees());
  // Comes after the Stages checks, so bad tree counts throw even with no events; with no stages,
  // trees.back() below would have nothing to return.
  if (count == 0 || stages.trees.empty()) return;
  const size_t chunks = (count + kChunkEvents - 1) / kChunkEvents;
  // Zero and negative threads both mean one per processor; hardware_concurrency may return 0,
  // hence the 1.
  size_t workers = threads > 0 ? static_cast<size_t>(threads)
                               : std::max(1u, std::thread::hardware_concurrency());
  // More workers than chunks would find nothing to do but still cost a thread.
  workers = std::min(workers, chunks);

  const Compiled& model = *compiled_;
  const auto steps = model.compiled ? plan_steps(model, stages, stages.trees.back())
                                    : std::vector<std::unique_ptr<Step>>{};
  std::vector<std::unique_ptr<Work>> work;
  if (model.compiled)
    for (size_t i = 0; i < workers; ++i) work.emplace_back(new Work);

  std::atomic<size_t> next{0};
  const auto run = [&](size_t worker) {
    // Each thread takes the next unclaimed chunk until none is left. Relaxed order is enough: the
    // counter only hands out distinct numbers, chunks write separate rows of out, and the joins
    // make the results visible to the caller.
    for (size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
      const size_t first = c * kChunkEvents, n = std::min(kChunkEvents, count - first);
      float* chunk_out = out + first * stages.width;
      if (model.compiled)
        score_chunk(steps, stages, events + first * stride, n, stride, chunk_out, *work[worker]);
      else
        walk_chunk(model, stages, events + first * stride, n, stride, chunk_out);
    }
  };
  // Declared after everything run uses, so its jthreads join before any of that is destroyed.
  std::vector<std::jthread> pool;
  for (size_t i = 1; i < workers; ++i) pool.emplace_back(run, i);
  run(0);
}

void Model::score(const float* events, size_t count, size_t stride, float* out, int threads) const {
  // One stage makes the width 1, so event i lands in out[i]; a model without trees gives every
  // event 0.
  const int32_t all[] = {n_trees()};
  score(events, count, stride, all, out, threads);
}

}  // namespace bdt
