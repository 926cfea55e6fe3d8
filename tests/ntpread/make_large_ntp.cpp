// make_large_ntp OUT [ROWS12 [ROWS10]]: a synthetic full-size file (by
// default 11 000 000 rows of ntuple 12 and 50 600 of ntuple 10, interleaved
// as a run scans them), written by the bundled HBOOK layer in the extended
// layout, for measuring read throughput.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/hbook/layer_run.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_large_ntp OUT [ROWS12 [ROWS10]]\n");
    return 2;
  }
  const uint64_t rows12 = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 11000000;
  const uint64_t rows10 = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 50600;
  bdt::hbook::test::LayerRun run(argv[1], "NQE", 100000);
  uint64_t state = 12345;  // xorshift: varied mantissas, like real scores
  auto uniform = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<float>(state >> 40) / static_cast<float>(1 << 24);
  };
  uint64_t done10 = 0;
  for (uint64_t j = 0; j < rows12; ++j) {
    const float ntree = static_cast<float>(1 + j % 1000);
    const float row12[6] = {ntree,
                            1000 * uniform(),
                            200 * uniform(),
                            50 * uniform() - 10,
                            40 * uniform() - 20,
                            uniform() < 0.5f ? -1.0f : 1.0f};
    run.fill(12, row12);
    while (done10 * rows12 < (j + 1) * rows10) {
      const float row10[4] = {static_cast<float>(done10 % 1000), uniform(), uniform(),
                              10 * uniform()};
      run.fill(10, row10);
      ++done10;
    }
  }
  run.finish();
  return 0;
}
