// The cut of a node record for a split trained elsewhere. A trained split
// sends `x <= threshold` (x a float compared as a double) to one side; the
// program's walk sends `x < cut` (both floats) to its `_lt` side. The cut
// must be a float that the node's 12 columns can spell.
#pragma once

#include <optional>
#include <span>

namespace bdt::exchange {

// The float c with `x < c` exactly when `x <= threshold`, for every float
// x; nullopt when there is none (a threshold of +inf or NaN).
std::optional<float> cut_deciding_like(double threshold);

enum class CutExactness {
  every_input,      // decides like the split for every float
  training_events,  // for every training event given, not every float
  nearest,          // no training events were given: the nearest spellable cut
};

struct CutChoice {
  float cut;
  CutExactness exactness;
};

// The cut written for a split at `threshold` on a variable whose training
// values, sorted ascending and without NaN, are `sorted_values` (empty when
// none are given: `values_given` false). Where the exact cut cannot be
// spelt, the nearest spellable one that keeps every given value on its
// side; nullopt when none does.
std::optional<CutChoice> choose_cut(double threshold, std::span<const float> sorted_values,
                                    bool values_given);

}  // namespace bdt::exchange
