// The clearing operation: zero the first n words of an array (kernlib VZERO).
#pragma once

#include <cstdint>

#include "output/hbook_routines.h"

namespace bdt {

// A count of 0 or less zeroes nothing.
inline void clear_words(void* array, int32_t nwords) { vzero_(array, &nwords); }

template <typename T>
inline void clear_block(T& block) {
  static_assert(sizeof(T) % 4 == 0);
  clear_words(&block, static_cast<int32_t>(sizeof(T) / 4));
}

}  // namespace bdt
