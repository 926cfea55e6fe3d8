#pragma once
// The distributions of the 52 event variables, for signal and background.
// Variables 1-49 are detector-like observables (continuous or small counts),
// about half of them shifted between the two classes; 50-52 are the vertex
// energy, its radius and its distance to the detector wall.

#include <array>
#include <cstdint>

#include "tools/gen/rng.h"

namespace bdt::gen {

inline constexpr int kVariables = 52;
using EventValues = std::array<float, kVariables>;  // index 0 is variable 1

struct ObservableShape {
  bool is_count = false;
  // Continuous: normal(mean, sigma) per class.
  double mean[2] = {0.0, 0.0};  // [background, signal]
  double sigma[2] = {1.0, 1.0};
  // Count: binomial(trials, p) per class.
  int trials = 0;
  double p[2] = {0.0, 0.0};
};

struct EventShapes {
  std::array<ObservableShape, 49> observables;
};

// The shapes depend on the seed, so different seeds give different problems.
EventShapes make_event_shapes(std::uint64_t seed);

void sample_event(const EventShapes& shapes, Rng& rng, bool signal, EventValues& out);

}  // namespace bdt::gen
