#include "tools/gen/tree_grower.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "tools/gen/exact_math.h"
#include "tools/gen/fields.h"
#include "tools/gen/rng.h"

namespace bdt::gen {

namespace {

constexpr std::uint64_t kTrainingStream = 2;
constexpr std::uint64_t kGrowingStream = 3;

constexpr int kPoolPerClass = 1000;
constexpr int kMinLeafEvents = 10;
constexpr int kCandidatesPerSplit = 10;  // random (variable, cut) pairs tried
constexpr double kAdaBeta = 0.5;
constexpr double kEpsilon = 0.05;

// Training events stored by variable, so a split scan reads one column.
struct Pool {
  std::array<std::vector<float>, kVariables> column;
  std::vector<bool> is_signal;
  std::vector<double> weight;  // boosting weights, mean 1
  std::vector<int> vote;       // last tree's vote per event
  int size() const { return static_cast<int>(is_signal.size()); }
};

Pool make_pool(const EventShapes& shapes, std::uint64_t seed) {
  Rng rng(seed, kTrainingStream);
  Pool pool;
  EventValues values{};
  for (int i = 0; i < 2 * kPoolPerClass; ++i) {
    const bool signal = i < kPoolPerClass;
    sample_event(shapes, rng, signal, values);
    for (int v = 0; v < kVariables; ++v)
      pool.column[static_cast<std::size_t>(v)].push_back(values[static_cast<std::size_t>(v)]);
    pool.is_signal.push_back(signal);
  }
  pool.weight.assign(pool.is_signal.size(), 1.0);
  pool.vote.assign(pool.is_signal.size(), 0);
  return pool;
}

struct Side {
  double signal = 0.0;
  double background = 0.0;
  int count = 0;
  double total() const { return signal + background; }
  double purity() const { return total() > 0.0 ? signal / total() : 0.0; }
  double gini() const { return total() * purity() * (1.0 - purity()); }
};

struct Split {
  int var = 0;  // 1-based
  float cut = 0.0f;
  Side lt, ge;
  double impurity = 0.0;  // weighted Gini of the two daughters
};

Split evaluate(const Pool& pool, const std::vector<int>& events, int var, float cut) {
  Split s;
  s.var = var;
  s.cut = cut;
  const std::vector<float>& x = pool.column[static_cast<std::size_t>(var - 1)];
  for (int i : events) {
    const auto k = static_cast<std::size_t>(i);
    Side& side = x[k] < cut ? s.lt : s.ge;
    (pool.is_signal[k] ? side.signal : side.background) += pool.weight[k];
    ++side.count;
  }
  s.impurity = s.lt.gini() + s.ge.gini();
  return s;
}

// Best of a few random candidates; cut values are taken from the values of
// events in the node, rounded to what the model file can hold. The root
// must always be split, so for it any candidate is accepted.
bool find_split(const Pool& pool, const std::vector<int>& events, const Side& parent,
                bool must_split, Rng& rng, Split& best) {
  bool found = false;
  Split fallback;
  for (int c = 0; c < kCandidatesPerSplit; ++c) {
    const int var = 1 + rng.below(kVariables);
    const int donor = events[static_cast<std::size_t>(rng.below(static_cast<int>(events.size())))];
    const float cut = as_written_e12_5(
        pool.column[static_cast<std::size_t>(var - 1)][static_cast<std::size_t>(donor)]);
    const Split s = evaluate(pool, events, var, cut);
    const bool useful =
        s.lt.count >= kMinLeafEvents && s.ge.count >= kMinLeafEvents && s.impurity < parent.gini();
    if (useful && (!found || s.impurity < best.impurity)) {
      best = s;
      found = true;
    } else if (c == 0) {
      fallback = s;
    }
  }
  if (!found && must_split) {
    best = fallback;
    found = true;
  }
  return found;
}

struct Pending {
  int id = 1;
  int depth = 0;
  float purity = 0.0f;  // as written in the parent, for the branch into this node
  std::vector<int> events;
};

// Grows one tree into records[0..leaf_num) and sets every pool event's vote.
// Returns the depth of the deepest terminal node.
int grow_tree(Pool& pool, const TrainingSetup& setup, Rng& rng, NodeRecord* records) {
  int splits_left = (setup.nodes - 1) / 2;
  int next_free = 2;
  int deepest = 0;
  std::deque<Pending> queue;
  Pending root;
  for (int i = 0; i < pool.size(); ++i) root.events.push_back(i);
  queue.push_back(std::move(root));

  // Breadth first, so a node budget smaller than the tree cuts it evenly.
  while (!queue.empty()) {
    Pending node = std::move(queue.front());
    queue.pop_front();

    Side here;
    for (int i : node.events) {
      const auto k = static_cast<std::size_t>(i);
      (pool.is_signal[k] ? here.signal : here.background) += pool.weight[k];
    }
    const bool is_root = node.id == 1;
    const bool splittable =
        is_root || (splits_left > 0 && static_cast<int>(node.events.size()) >= 2 * kMinLeafEvents &&
                    here.signal > 0.0 && here.background > 0.0);
    Split split;
    if (splittable && find_split(pool, node.events, here, is_root, rng, split)) {
      --splits_left;
      NodeRecord& r = records[node.id - 1];
      r.cut_var = split.var;
      r.cut_value = split.cut;
      r.next_lt = next_free;
      r.next_ge = next_free + 1;
      r.purity_lt = as_written_e12_5(split.lt.purity());
      r.purity_ge = as_written_e12_5(split.ge.purity());
      next_free += 2;

      Pending lt{r.next_lt, node.depth + 1, r.purity_lt, {}};
      Pending ge{r.next_ge, node.depth + 1, r.purity_ge, {}};
      const std::vector<float>& x = pool.column[static_cast<std::size_t>(split.var - 1)];
      for (int i : node.events)
        (x[static_cast<std::size_t>(i)] < split.cut ? lt : ge).events.push_back(i);
      queue.push_back(std::move(lt));
      queue.push_back(std::move(ge));
    } else {
      deepest = std::max(deepest, node.depth);
      const int vote = node.purity > setup.purity_cut ? 1 : -1;
      for (int i : node.events) pool.vote[static_cast<std::size_t>(i)] = vote;
    }
  }
  return deepest;
}

// Reweights the pool after a tree and returns the tree's weight.
double boost(Pool& pool, bool epsilon_boost) {
  double wrong = 0.0, total = 0.0;
  for (int i = 0; i < pool.size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    total += pool.weight[k];
    if ((pool.vote[k] > 0) != pool.is_signal[k]) wrong += pool.weight[k];
  }
  // Keep the error inside (0, 0.5) so the weight stays finite and positive.
  const double error = std::clamp(wrong / total, 0.001, 0.499);
  const double alpha = epsilon_boost ? kEpsilon : kAdaBeta * natural_log((1.0 - error) / error);
  // exp(alpha) written without exp: beta is 1/2, and (1+e)/(1-e) ~ exp(2e).
  const double factor =
      epsilon_boost ? (1.0 + kEpsilon) / (1.0 - kEpsilon) : std::sqrt((1.0 - error) / error);

  double sum = 0.0;
  for (int i = 0; i < pool.size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if ((pool.vote[k] > 0) != pool.is_signal[k]) pool.weight[k] *= factor;
    sum += pool.weight[k];
  }
  const double scale = pool.size() / sum;
  for (double& w : pool.weight) w *= scale;
  return alpha;
}

}  // namespace

Model train_model(const EventShapes& shapes, const TrainingSetup& setup) {
  Pool pool = make_pool(shapes, setup.seed);
  Rng rng(setup.seed, kGrowingStream);

  Model m;
  m.head_r1 = as_written_fixed(kPoolPerClass, 2);
  m.head_r2 = as_written_fixed(kPoolPerClass, 2);
  m.head_i3 = pool.size();
  m.head_i4 = kMinLeafEvents;
  m.head_i5 = kCandidatesPerSplit;
  m.head_i6 = kVariables;
  m.leaf_num = setup.nodes;
  m.tree_num = setup.trees;
  m.eps_boost = as_written_fixed(kEpsilon, 5);
  m.ada_boost = as_written_fixed(kAdaBeta, 5);
  m.purity_cut = setup.purity_cut;
  m.boost_mode = setup.epsilon_boost ? -1.0f : 1.0f;
  m.nodes.resize(static_cast<std::size_t>(setup.trees) * static_cast<std::size_t>(setup.nodes));

  int deepest = 0;
  for (int t = 0; t < setup.trees; ++t) {
    NodeRecord* records =
        m.nodes.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(setup.nodes);
    deepest = std::max(deepest, grow_tree(pool, setup, rng, records));
    m.weights.push_back(as_written_e12_5(boost(pool, setup.epsilon_boost)));
  }
  m.head_i7 = deepest;
  return m;
}

}  // namespace bdt::gen
