#pragma once
// Portable pseudo-random numbers. The standard library's distributions are
// implementation-defined, so every variate here is built from plain IEEE
// arithmetic on a fixed 64-bit generator: the same seed gives the same
// numbers with any compiler on any machine.

#include <cstdint>

namespace bdt::gen {

// One step of splitmix64; used to expand a seed into generator states.
std::uint64_t splitmix64(std::uint64_t& state);

// xoshiro256** generator.
class Rng {
 public:
  // stream separates independent sequences drawn from the same seed.
  Rng(std::uint64_t seed, std::uint64_t stream);

  std::uint64_t next();
  double uniform();  // in [0, 1), 53 random bits
  int below(int n);  // in [0, n), n > 0
  double normal();   // mean 0, variance 1
  int binomial(int trials, double p);

 private:
  std::uint64_t s_[4];
};

}  // namespace bdt::gen
