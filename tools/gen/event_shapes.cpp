/*
 * Draws a random set of per-class distributions from a seed, then draws single events from them.
 * The shapes are read-only input to sample_event, which advances a generator owned by its caller.
 * Random numbers are consumed in a fixed order, so adding, dropping or moving a draw changes the
 * values drawn after it.
 */
#include "tools/gen/event_shapes.h"

#include <algorithm>
#include <cmath>

namespace bdt::gen {

namespace {

constexpr std::uint64_t kShapeStream = 1;

// Detector: a cylinder of this radius and half-height (cm).
constexpr double kRadius = 550.0;
constexpr double kHalfHeight = 550.0;

double chi_square(Rng& rng, int dof) {
  double sum = 0.0;
  for (int i = 0; i < dof; ++i) {
    const double z = rng.normal();
    sum += z * z;
  }
  return sum;
}

}  // namespace

EventShapes make_event_shapes(std::uint64_t seed) {
  Rng rng(seed, kShapeStream);
  static constexpr double scales[] = {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 50.0};
  EventShapes shapes;
  for (auto& shape : shapes.observables) {
    // direction is drawn even when separates is false; the shift is then 0 and both classes get
    // identical parameters.
    const bool separates = rng.uniform() < 0.5;
    const double direction = rng.uniform() < 0.5 ? -1.0 : 1.0;
    if (rng.uniform() < 0.2) {
      shape.is_count = true;
      shape.trials = 2 + rng.below(9);
      shape.p[0] = 0.2 + 0.5 * rng.uniform();
      const double shift = separates ? direction * (0.05 + 0.15 * rng.uniform()) : 0.0;
      // p[0] is in [0.2, 0.7) and the shift stays below 0.2 in size, so the clamp matters only at
      // the low end.
      shape.p[1] = std::clamp(shape.p[0] + shift, 0.05, 0.95);
    } else {
      const double scale = scales[rng.below(7)];
      shape.mean[0] = 3.0 * scale * rng.normal();
      shape.sigma[0] = scale * (0.5 + rng.uniform());
      const double shift = separates ? direction * (0.3 + 0.9 * rng.uniform()) : 0.0;
      shape.mean[1] = shape.mean[0] + shift * shape.sigma[0];
      shape.sigma[1] = shape.sigma[0] * (separates ? 0.8 + 0.4 * rng.uniform() : 1.0);
    }
  }
  return shapes;
}

void sample_event(const EventShapes& shapes, Rng& rng, bool signal, EventValues& out) {
  const int c = signal ? 1 : 0;
  for (std::size_t v = 0; v < shapes.observables.size(); ++v) {
    const ObservableShape& s = shapes.observables[v];
    out[v] = s.is_count ? static_cast<float>(rng.binomial(s.trials, s.p[c]))
                        : static_cast<float>(s.mean[c] + s.sigma[c] * rng.normal());
  }

  // Energy (MeV): signal deposits more; a chi-square shape keeps it positive
  // with a high tail.
  const double energy = signal ? 0.5 + 6.0 * chi_square(rng, 8) : 0.5 + 4.0 * chi_square(rng, 6);
  // Vertex position: signal fills the volume evenly, background crowds
  // towards the wall (the larger of two uniforms pushes r outwards).
  const double u = signal ? rng.uniform() : std::max(rng.uniform(), rng.uniform());
  // The area inside r grows as r squared, so the root spreads a uniform u evenly over the disc: u
  // = 0.25 gives r = 275.
  const double r = kRadius * std::sqrt(u);
  const double z = kHalfHeight * (2.0 * rng.uniform() - 1.0);
  // Distance to the nearer of side wall and end cap: r = 500, z = -530 gives min(50, 20) = 20.
  const double to_wall = std::max(std::min(kRadius - r, kHalfHeight - std::abs(z)), 0.01);

  out[49] = static_cast<float>(energy);
  out[50] = static_cast<float>(r);
  out[51] = static_cast<float>(to_wall);
}

}  // namespace bdt::gen
