// Random models and events written straight into the analysis state, for
// holding the production scoring against the straightforward one. Values
// sit on a coarse grid so that event values equal to cut values are common;
// purities often equal purity_cut; records no walk can reach hold junk.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace bdt::test {

enum class Weights {
  positive,   // 0.05 .. 1
  mixed,      // either sign: alpha_sum may go negative
  nonfinite,  // mixed, with +-Infinity, NaN and values that overflow the sum
};

struct RandomCase {
  std::string name;
  uint64_t seed = 1;
  int32_t set = 1;  // tree set filled and scored
  int32_t trees = 10;
  int32_t leaf_num = 89;  // records per tree, at least 3
  int32_t events = 200;   // nevt_test
  int32_t nsig = 100;     // header counts; they may add up to more than events
  int32_t nbkgd = 100;
  bool special_values = false;  // NaN, +-Infinity and -0.0 among values, cuts and purities
  bool shared_nodes = false;    // some branches lead into a split of another subtree
  Weights weights = Weights::positive;
};

// Test listings name a case by its shape.
inline void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.name; }

// Clears the model, event and count blocks and fills them as the case says.
// tree_index, tree_combined and alpha_sum are left alone.
void fill_case(const RandomCase& c);

// A tree set whose reachable records break every rule the reader enforces
// (loops, branches out of range, bad cut_var): fine only with no events.
void fill_broken_model(int32_t set, int32_t trees);

}  // namespace bdt::test
