// Checks that every walk the scoring will make through a tree stays inside
// its node records: only the records a walk can reach are examined.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bdt {

struct ModelProblem {
  int32_t tree;
  int32_t node;  // 1-based record of the tree
  int field;     // 1-based field of the node line, 0 when the header is at fault
  std::string what;
};

// The links of one tree's records, record n at index n - 1 (leaf_num of them).
struct TreeLinks {
  std::span<const int32_t> next_lt;  // 0 marks a terminal record
  std::span<const int32_t> next_ge;
  std::span<const int32_t> cut_var;
};

// Walks start at node 1, take next_lt or next_ge, and end on entering a node
// whose next_lt is 0. Refused: a root that is terminal, a branch leading
// outside 1..leaf_num, a tested variable outside 1..52, a walk that can loop.
// Keeps its working arrays from one tree to the next.
class TreeChecker {
 public:
  std::optional<ModelProblem> check(int32_t tree, int32_t leaf_num, const TreeLinks& links);

 private:
  enum class Mark : uint8_t { unseen, on_path, done };
  struct Frame {
    int32_t node;
    int branch;  // 0: next_lt still to follow, 1: next_ge, 2: both done
  };
  std::vector<Mark> mark_;
  std::vector<Frame> stack_;
};

// The check of every tree of set k (1..4) of the node tables.
std::optional<ModelProblem> check_model(int32_t k);

}  // namespace bdt
