// The clearing operation: zero the first n words of an array. Every block
// of the state is 4-byte words, and all-zero bits read as 0 and as 0.0.
#pragma once

#include <cstdint>
#include <cstring>

namespace bdt {

// A count of 0 or less zeroes nothing.
inline void clear_words(void* array, int32_t nwords) {
  if (nwords > 0) std::memset(array, 0, static_cast<size_t>(nwords) * 4);
}

template <typename T>
inline void clear_block(T& block) {
  static_assert(sizeof(T) % 4 == 0);
  std::memset(&block, 0, sizeof(T));
}

}  // namespace bdt
