// Word order on disk: every 32-bit word of an ntuple file is stored most
// significant byte first, whatever the host, because the files are written
// in RZ "exchange mode". The writer and the reader convert with these.
// (C++20 has no std::byteswap; the builtin compiles to one instruction.)
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace bdt::format {

// Host value <-> the same word as it lies on disk (a swap on little-endian
// hosts, nothing on big-endian ones; the conversion is its own inverse).
constexpr uint32_t to_disk_order(uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(word);
  return word;
}

constexpr uint32_t from_disk_order(uint32_t word) { return to_disk_order(word); }

// The word whose four disk bytes start at `p`.
inline uint32_t load_big_endian(const std::byte* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return from_disk_order(w);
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

}  // namespace bdt::format
