// Word order on disk: every 32-bit word of the file is stored most
// significant byte first, whatever the host, because the files are written
// in RZ "exchange mode". (C++20 has no std::byteswap yet; the builtin
// compiles to one instruction and vectorises.)
#pragma once

#include <bit>
#include <cstdint>

namespace hbook {

constexpr uint32_t to_disk_order(uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(word);
  return word;
}

constexpr uint32_t from_disk_order(uint32_t word) { return to_disk_order(word); }

}  // namespace hbook
