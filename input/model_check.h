// Checks that every walk the scoring will make through tree set k stays
// inside the node tables: only the records a walk can reach are examined.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bdt {

struct ModelProblem {
  int32_t tree;
  int32_t node;  // 1-based record of the tree
  int field;     // 1-based field of the node line, 0 when the header is at fault
  std::string what;
};

// Walks start at node 1, take next_lt or next_ge, and end on entering a node
// whose next_lt is 0. Refused: a root that is terminal, a branch leading
// outside 1..leaf_num, a tested variable outside 1..52, a walk that can loop.
std::optional<ModelProblem> check_model(int32_t k);

}  // namespace bdt
