// The file is a sequence of big-endian 32-bit words whatever the host.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace bdt::ntp {

inline uint32_t swap_if_little(uint32_t w) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(w);
  return w;
}

inline uint32_t load_big_endian(const std::byte* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return swap_if_little(w);
}

// Turns words read raw from the file into host values, in place. Fixed-size
// blocks let the compiler vectorise the swap at -O2.
inline void big_endian_to_host(std::span<uint32_t> words) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr size_t block = 16;
    uint32_t* w = words.data();
    size_t i = 0;
    for (; i + block <= words.size(); i += block) {
      for (size_t j = 0; j < block; ++j) w[i + j] = __builtin_bswap32(w[i + j]);
    }
    for (; i < words.size(); ++i) w[i] = __builtin_bswap32(w[i]);
  }
}

}  // namespace bdt::ntp
