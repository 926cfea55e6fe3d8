// bdteval's tree model as a library: a treeindex.dat read with bdteval's own
// reader and checks, and the score of any number of events after any tree
// counts, every value bit for bit what bdteval's walk and float32 running
// sum give.
//
//   #include <bdteval/model.h>
//   const bdt::Model model = bdt::Model::load("treeindex.dat");
//   const int32_t stages[] = {10, model.n_trees()};
//   std::vector<float> scores(count * 2);
//   model.score(events, count, bdt::Model::kValues, stages, scores.data());
//
// CMake: find_package(bdteval) and target_link_libraries(app bdteval::model).
//
// A Model is immutable once made; copies share it, and any number of threads
// may score with it at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace bdt {

// A model or event file refused, with the reader's message (file, line,
// field, text found, what was expected).
class ModelError : public std::runtime_error {
 public:
  explicit ModelError(const std::string& message) : std::runtime_error(message) {}
};

class Model {
 public:
  // Measured values per event: events are rows of kValues float32.
  static constexpr int32_t kValues = 52;

  // The header line of treeindex.dat, its 13 fields in file order.
  struct Header {
    float head_r1, head_r2;
    int32_t head_i3, head_i4, head_i5, head_i6, head_i7;
    int32_t leaf_num;  // node records per tree
    int32_t tree_num;  // trees
    float eps_boost, ada_boost;
    float purity_cut;  // a walk ending with a purity above it votes +1, else -1
    float boost_mode;
  };

  // One node record, its fields in the order of the node line. A walk starts
  // at record 1 of a tree; at a record, value cut_var (1..52) below cut_value
  // goes to next_lt with purity_lt, otherwise (not below, or either NaN) to
  // next_ge with purity_ge; entering a record whose next_lt is 0 ends it.
  struct Node {
    float purity_ge, purity_lt;
    int32_t next_ge, next_lt;  // 1-based records of the same tree
    int32_t cut_var;
    float cut_value;
  };

  // Reads treeindex.dat `path` by bdteval's rules and checks every walk;
  // throws ModelError with bdteval's message (the file named as `path`).
  // Unlike bdteval, takes any number of trees and records per tree.
  static Model load(const std::string& path);

  // A model from its parts, checked as load checks it: header.tree_num
  // weights and header.tree_num x header.leaf_num nodes, tree by tree.
  static Model from_records(const Header& header, std::vector<float> weights,
                            std::vector<Node> nodes);

  int32_t n_trees() const;
  int32_t nodes_per_tree() const;
  float purity_cut() const;
  const Header& header() const;
  std::span<const float> weights() const;            // one per tree
  std::span<const Node> nodes() const;               // every record, tree by tree
  std::span<const Node> tree(int32_t t) const;       // the records of tree t (0-based)
  const std::vector<std::string>& warnings() const;  // what load noticed but accepted

  // The score of events[0 .. count - 1] (row i at events + i * stride, its
  // kValues float32) after each tree count of `stages` (0 .. n_trees(), in
  // any order): out[i * stages.size() + j] after stages[j] trees. Scores are
  // sums in tree order of +-weight, as bdteval adds them. `threads`: 0 for
  // every processor, 1 for the calling thread only; the result is the same
  // for any count. Memory beyond the arguments is bounded by the blocks the
  // threads work on, whatever `count`. Throws std::invalid_argument for a
  // tree count out of range or stride < kValues.
  void score(const float* events, size_t count, size_t stride, std::span<const int32_t> stages,
             float* out, int threads = 0) const;

  // The score after all trees, out[i] for event i.
  void score(const float* events, size_t count, size_t stride, float* out, int threads = 0) const;

  struct Compiled;  // the trees prepared for scoring

 private:
  explicit Model(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;
};

// A labelled event sample (test.dat) read with bdteval's reader, without
// bdteval's limit on the number of events.
struct EventSample {
  std::vector<float> values;  // n x Model::kValues, row by row
  std::vector<float> labels;  // +1 for the first signal_count events, -1 after
  int32_t signal_count = 0;   // the counts of the file's first line
  int32_t background_count = 0;
  size_t size() const { return labels.size(); }
};
EventSample read_events(const std::string& path);

// Event files read block by block: the free format of test.dat, with its
// counts line or (counts = false) without one. `path` "-" is standard input.
class EventReader {
 public:
  EventReader(const std::string& path, bool counts);
  ~EventReader();
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  // The next events, at most `max` of them, into values (row by row,
  // Model::kValues each; entries a null or an early slash passes are 0);
  // returns how many, 0 at the end. Throws ModelError with the reader's
  // message.
  size_t read(float* values, size_t max);
  int32_t signal_count() const;  // from the counts line (0 without one)
  int32_t background_count() const;
  int64_t events_read() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace bdt
