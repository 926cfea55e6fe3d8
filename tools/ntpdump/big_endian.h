// The file is a sequence of big-endian 32-bit words whatever the host.
#pragma once

#include <bit>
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

// Turns words read raw from the file into host values, in place.
inline void big_endian_to_host(std::span<uint32_t> words) {
  if constexpr (std::endian::native == std::endian::little) {
    for (uint32_t& w : words) w = __builtin_bswap32(w);
  }
}

}  // namespace bdt::ntp
