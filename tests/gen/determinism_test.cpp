// Same options give the same bytes; any change of seed changes both files.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "tools/gen/generate.h"

namespace {

using bdt::gen::generate;
using bdt::gen::Options;

Options small(std::uint64_t seed) {
  Options o;
  o.seed = seed;
  o.trees = 12;
  o.nodes = 25;
  o.signal = 40;
  o.background = 60;
  return o;
}

// FNV-1a: a fixed digest to pin the output across machines and compilers.
std::uint64_t digest(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return h;
}

TEST(BdtgenDeterminism, RepeatedRunsAreByteIdentical) {
  for (const Options& o : {small(1), small(987654321), Options{}}) {
    const auto a = generate(o);
    const auto b = generate(o);
    EXPECT_EQ(a.treeindex, b.treeindex) << "seed " << o.seed;
    EXPECT_EQ(a.test, b.test) << "seed " << o.seed;
  }
}

TEST(BdtgenDeterminism, DifferentSeedsGiveDifferentFiles) {
  const auto base = generate(small(1));
  for (std::uint64_t seed : {2ULL, 1ULL << 32, ~0ULL}) {
    const auto other = generate(small(seed));
    EXPECT_NE(base.treeindex, other.treeindex) << "seed " << seed;
    EXPECT_NE(base.test, other.test) << "seed " << seed;
  }
}

// The output must not depend on the platform's maths library or standard
// library distributions. This digest changes only when the generator is
// changed on purpose; update it then.
TEST(BdtgenDeterminism, OutputIsPinned) {
  const auto files = generate(small(42));
  EXPECT_EQ(digest(files.treeindex), 0x890b50b3228c6a46ULL) << std::hex << digest(files.treeindex);
  EXPECT_EQ(digest(files.test), 0x176e097368c92a8aULL) << std::hex << digest(files.test);
}

}  // namespace
