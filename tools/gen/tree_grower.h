#pragma once
// Trains the ensemble: boosted trees grown on a private training sample drawn
// from the same distributions as the test events, so the written cuts and
// purities are those a real training would produce.

#include <cstdint>

#include "tools/gen/event_shapes.h"
#include "tools/gen/model.h"

namespace bdt::gen {

struct TrainingSetup {
  std::uint64_t seed = 1;
  int trees = 100;
  int nodes = kMaxNodes;
  float purity_cut = 0.5f;  // as written
  bool epsilon_boost = false;
};

Model train_model(const EventShapes& shapes, const TrainingSetup& setup);

}  // namespace bdt::gen
