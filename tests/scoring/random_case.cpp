/*
 * Builds a reproducible random model and event sample in the global state blocks. A Filler clears
 * the blocks, fills the events, then gives each tree a weight and a random shape, optionally
 * rerouting one branch to make a shared node. One generator seeded from the case feeds all draws
 * in sequence, so adding, removing or reordering a draw changes everything after it.
 * fill_broken_model overwrites a set with an unwalkable model and leaves the event count to its
 * caller.
 */
#include "tests/scoring/random_case.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "state/analysis_state.h"

namespace bdt::test {
namespace {

constexpr float kPurityCut = 0.5f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class Filler {
 public:
  explicit Filler(const RandomCase& c) : case_(c), rng_(c.seed) {}

  void run() {
    std::memset(&headinfo, 0, sizeof headinfo);
    std::memset(&treeinfo, 0, sizeof treeinfo);
    // Only the weights are cleared, not the whole block, because alpha_sum belongs to the caller.
    std::memset(&alphadat.alpha, 0, sizeof alphadat.alpha);
    std::memset(&inputdat, 0, sizeof inputdat);
    testinfo = {case_.events, case_.nsig, case_.nbkgd};
    const int s = case_.set - 1;
    headinfo.tree_num[s] = case_.trees;
    headinfo.leaf_num[s] = case_.leaf_num;
    headinfo.purity_cut[s] = kPurityCut;
    // Events come before trees because cut_value picks cuts from the event values.
    fill_events();
    for (int32_t t = 0; t < case_.trees; ++t) {
      alphadat.alpha[s][t] = weight();
      fill_tree(s, t);
    }
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  int32_t uniform(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
  }

  float special() {
    static constexpr float values[] = {kNaN, kInf, -kInf, -0.0f, 0.0f};
    return values[uniform(0, 4)];
  }

  // Quarter steps: many events share a value, and cuts are taken from them.
  float grid_value() {
    // A draw of 0.37 becomes 1.48, rounds to 1 and gives 0.25.
    return std::round(std::normal_distribution<float>(0.0f, 1.2f)(rng_) * 4.0f) / 4.0f;
  }

  float value() { return case_.special_values && chance(0.03) ? special() : grid_value(); }

  void fill_events() {
    for (int32_t e = 0; e < case_.events; ++e) {
      float* event = inputdat.evt_var[e];
      for (int v = 0; v < kEventVars; ++v) event[v] = value();
      // Word 54 is overwritten with the class: the first nsig events are signal, and all of them
      // are if nsig exceeds the event count.
      event[53] = e < case_.nsig ? 1.0f : -1.0f;
    }
  }

  float weight() {
    // Drawn before the switch, so every weight mode starts from the same magnitude.
    const float w = std::uniform_real_distribution<float>(0.05f, 1.0f)(rng_);
    switch (case_.weights) {
      case Weights::positive: return w;
      case Weights::mixed: return chance(0.4) ? -w : w;
      case Weights::nonfinite:
        if (chance(0.08)) {
          // Two weights of 3.0e38 already add up to more than a float holds, so finite weights can
          // overflow the sum too.
          static constexpr float values[] = {kInf, -kInf, kNaN, 3.0e38f, -3.0e38f};
          return values[uniform(0, 4)];
        }
        return chance(0.4) ? -w : w;
    }
    return w;
  }

  float purity() {
    if (case_.special_values && chance(0.05)) return kNaN;
    // A purity equal to the cut must vote -1, since the vote needs a strictly greater purity.
    static constexpr float values[] = {0.1f, 0.3f, kPurityCut, 0.7f, 0.9f};
    return chance(0.25) ? std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_)
                        : values[uniform(0, 4)];
  }

  float cut_value(int32_t var) {
    if (case_.special_values && chance(0.04)) return special();
    // The events check also keeps uniform from getting the empty range 0 to -1.
    if (case_.events > 0 && chance(0.7))
      return inputdat.evt_var[uniform(0, case_.events - 1)][var - 1];
    return grid_value();
  }

  // A random binary tree over records 1..used: the root is record 1, every
  // other node a random record. Terminal and unused records get junk in
  // every field a walk must not look at.
  void fill_tree(int s, int32_t t) {
    // A binary tree with n splits has 2n + 1 nodes: leaf_num 89 allows 44 splits, and 20 allows 9,
    // which use 19 records. Below 3 the range for splits would be empty.
    const int32_t max_splits = (case_.leaf_num - 1) / 2;
    const int32_t splits = uniform(1, max_splits);
    const int32_t used = 2 * splits + 1;

    std::vector<int32_t> record(static_cast<size_t>(used));  // node -> record number
    std::iota(record.begin(), record.end(), 1);
    // The shuffle skips the first entry because walks start at record 1.
    std::shuffle(record.begin() + 1, record.end(), rng_);

    // Grow: node 0 is the root; every split turns a leaf into two children.
    std::vector<int32_t> lt(static_cast<size_t>(used), -1), ge(static_cast<size_t>(used), -1);
    std::vector<int32_t> parent(static_cast<size_t>(used), -1);
    std::vector<int32_t> leaves{0};
    int32_t next = 1;
    for (int32_t i = 0; i < splits; ++i) {
      // Splitting removes one leaf and adds two, so leaves is never empty here, and next ends
      // equal to used.
      const size_t pick = static_cast<size_t>(uniform(0, static_cast<int32_t>(leaves.size()) - 1));
      const int32_t node = leaves[pick];
      leaves.erase(leaves.begin() + static_cast<std::ptrdiff_t>(pick));
      lt[static_cast<size_t>(node)] = next;
      ge[static_cast<size_t>(node)] = next + 1;
      parent[static_cast<size_t>(next)] = parent[static_cast<size_t>(next + 1)] = node;
      leaves.push_back(next);
      leaves.push_back(next + 1);
      next += 2;
    }

    // Junk goes in first so that the loop below overwrites just the fields a walk may read.
    for (int32_t m = 0; m < kMaxNodes; ++m) junk(s, t, m);
    for (int32_t node = 0; node < used; ++node) {
      const int32_t m = record[static_cast<size_t>(node)] - 1;
      if (lt[static_cast<size_t>(node)] < 0) {
        treeinfo.next_lt[s][t][m] = 0;  // terminal: the rest stays junk
        continue;
      }
      const int32_t var = uniform(1, kEventVars);
      treeinfo.cut_var[s][t][m] = var;
      treeinfo.cut_value[s][t][m] = cut_value(var);
      treeinfo.purity_lt[s][t][m] = purity();
      treeinfo.purity_ge[s][t][m] = purity();
      // Children are node numbers; record turns them into the 1-based record numbers that the
      // model stores.
      treeinfo.next_lt[s][t][m] = record[static_cast<size_t>(lt[static_cast<size_t>(node)])];
      treeinfo.next_ge[s][t][m] = record[static_cast<size_t>(ge[static_cast<size_t>(node)])];
    }

    if (case_.shared_nodes && splits >= 3 && chance(0.6)) share_a_split(s, t, record, lt, parent);
  }

  // Points one branch of split a at split b, b not a nor above it: a walk
  // still cannot loop, and two branches now lead into b.
  void share_a_split(int s, int32_t t, const std::vector<int32_t>& record,
                     const std::vector<int32_t>& lt, const std::vector<int32_t>& parent) {
    std::vector<int32_t> split_nodes;
    for (size_t n = 0; n < lt.size(); ++n)
      if (lt[n] >= 0) split_nodes.push_back(static_cast<int32_t>(n));
    const int32_t a =
        split_nodes[static_cast<size_t>(uniform(0, static_cast<int32_t>(split_nodes.size()) - 1))];
    std::vector<int32_t> candidates;
    for (int32_t b : split_nodes) {
      bool above = false;
      // The climb starts at a itself, which rules out b == a, and ends past the root, whose parent
      // is -1. The root lies above every other split, so it is never a candidate.
      for (int32_t n = a; n >= 0; n = parent[static_cast<size_t>(n)]) above = above || n == b;
      if (!above) candidates.push_back(b);
    }
    // Happens when all splits lie on the path from the root to a.
    if (candidates.empty()) return;
    const int32_t b =
        candidates[static_cast<size_t>(uniform(0, static_cast<int32_t>(candidates.size()) - 1))];
    // parent is not updated for the new branch, so a second call on the same tree could miss a
    // loop.
    const int32_t m = record[static_cast<size_t>(a)] - 1;
    (chance(0.5) ? treeinfo.next_lt : treeinfo.next_ge)[s][t][m] = record[static_cast<size_t>(b)];
  }

  void junk(int s, int32_t t, int32_t m) {
    treeinfo.next_lt[s][t][m] = uniform(-3, 300);
    treeinfo.next_ge[s][t][m] = uniform(-3, 300);
    treeinfo.cut_var[s][t][m] = uniform(-100, 100000);
    treeinfo.cut_value[s][t][m] = grid_value();
    treeinfo.purity_lt[s][t][m] = purity();
    treeinfo.purity_ge[s][t][m] = purity();
  }

  const RandomCase& case_;
  std::mt19937_64 rng_;
};

}  // namespace

void fill_case(const RandomCase& c) { Filler(c).run(); }

// Call it after fill_case, which would otherwise wipe this model. The weights stay valid, so 30
// trees still add 15 to alpha_sum.
void fill_broken_model(int32_t set, int32_t trees) {
  const int s = set - 1;
  headinfo.tree_num[s] = trees;
  headinfo.leaf_num[s] = kMaxNodes;
  for (int32_t t = 0; t < trees; ++t) {
    alphadat.alpha[s][t] = 0.5f;
    for (int32_t m = 0; m < kMaxNodes; ++m) {
      treeinfo.next_lt[s][t][m] = m % 2 ? 1 : 100000;  // back to the root, or far outside
      treeinfo.next_ge[s][t][m] = -7;
      treeinfo.cut_var[s][t][m] = 1 << 30;
    }
  }
}

}  // namespace bdt::test
