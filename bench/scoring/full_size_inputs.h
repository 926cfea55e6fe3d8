// The full-size case of the benchmarks: 110,000 events and 1000 trees of
// 89 node records, made by the project's generator and read into the
// analysis state by the program's own readers.
#pragma once

namespace bdt::bench {

inline constexpr int kFullTrees = 1000;
inline constexpr int kFullSignal = 55000;
inline constexpr int kFullBackground = 55000;

// Loads the inputs into tree set 1 of the state, once per process.
void load_full_size_inputs();

}  // namespace bdt::bench
