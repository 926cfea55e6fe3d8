// Mutations that keep an ntuple file's shape: most of the time, change a
// few aligned big-endian words (to small counts, neighbours of their
// value, limits, other words of the file) instead of inserting or erasing
// bytes, which would shift every record after the change.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

uint32_t load(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void store(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

constexpr uint32_t kLimits[] = {0,          1,          2,          3,          8,
                                10,         12,         37,         1023,       1024,
                                1025,       0x800,      0xFFFF,     0x10000,    0xFFFFF,
                                0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x7FC00000, 0x7F800000};

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned seed) {
  std::minstd_rand rng(seed);
  const size_t words = size / 4;
  if (words < 2 || rng() % 5 == 0) return LLVMFuzzerMutate(data, size, max_size);
  const int changes = 1 + static_cast<int>(rng() % 3);
  for (int c = 0; c < changes; ++c) {
    uint8_t* at = data + 4 * (rng() % words);
    uint32_t v = load(at);
    switch (rng() % 6) {
      case 0: v = static_cast<uint32_t>(rng() % 64); break;
      case 1: v += 1; break;
      case 2: v -= 1; break;
      case 3: v = kLimits[rng() % (sizeof kLimits / sizeof kLimits[0])]; break;
      case 4: v = load(data + 4 * (rng() % words)); break;
      default: v ^= uint32_t{1} << (rng() % 32); break;
    }
    store(at, v);
  }
  return size;
}
