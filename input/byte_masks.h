// Classification of sixteen bytes at once: bit i of a mask stands for byte
// p[i]. Scanners use it to find where a token or a run of blanks ends
// without a branch per byte. SSE2 where the target has it (every x86-64),
// a plain loop otherwise.
#pragma once

#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Scan loops are mostly shifts by variable amounts and bit counts, which
// x86-64-v3 (BMI1, BMI2) does in single instructions. A function marked
// BDT_SCAN_TARGETS is built twice, and the copy for such processors chosen
// at load time where they have them. Not under the sanitizers, whose
// start-up does not mix well with load-time selection: there the default
// copy alone is built, or with BDT_SCAN_V3_ONLY the x86-64-v3 one.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BDT_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BDT_SANITIZED 1
#endif
// Nor with clang (14), which calls such a function defined in another file
// through its resolver as if it were the function.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(BDT_SANITIZED) && \
    !defined(__clang__)
#define BDT_SCAN_TARGETS __attribute__((target_clones("arch=x86-64-v3", "default")))
#elif defined(__x86_64__) && defined(__GNUC__) && defined(BDT_SCAN_V3_ONLY)
#define BDT_SCAN_TARGETS __attribute__((target("arch=x86-64-v3")))
#else
#define BDT_SCAN_TARGETS
#endif
// For what the scan loops call: built into each of their copies, so that
// the x86-64-v3 one runs it with those instructions too (a call would run
// the one plain copy).
#if defined(__GNUC__)
#define BDT_SCAN_INLINE __attribute__((always_inline)) inline
#else
#define BDT_SCAN_INLINE inline
#endif

namespace bdt {

inline constexpr int kMaskBytes = 16;

class ByteWindow {
 public:
  // The sixteen bytes from p must be readable.
  explicit ByteWindow(const char* p) {
#if defined(__SSE2__)
    bytes_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#else
    for (int i = 0; i < kMaskBytes; ++i) bytes_[i] = p[i];
#endif
  }

  // Bytes equal to any of `chars`.
  uint32_t equal_to(std::span<const char> chars) const {
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (const char c : chars) any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes_, _mm_set1_epi8(c)));
    return static_cast<uint32_t>(_mm_movemask_epi8(any));
#else
    uint32_t mask = 0;
    for (int i = 0; i < kMaskBytes; ++i)
      for (const char c : chars)
        if (bytes_[i] == c) mask |= 1u << i;
    return mask;
#endif
  }

  uint32_t equal_to(char c) const { return equal_to(std::span<const char>(&c, 1)); }

  // Bytes '0' to '9'.
  uint32_t digits() const {
#if defined(__SSE2__)
    const __m128i offset = _mm_sub_epi8(bytes_, _mm_set1_epi8('0'));
    const __m128i in_range = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
    return static_cast<uint32_t>(_mm_movemask_epi8(in_range));
#else
    uint32_t mask = 0;
    for (int i = 0; i < kMaskBytes; ++i)
      if (bytes_[i] >= '0' && bytes_[i] <= '9') mask |= 1u << i;
    return mask;
#endif
  }

  // The bytes of numbers' text: '-' to '9' (the digits, the point, the minus
  // and the slash), '+' and the exponent letters E, e, D and d.
  uint32_t number_bytes() const {
#if defined(__SSE2__)
    const __m128i lower = _mm_or_si128(bytes_, _mm_set1_epi8(0x20));
    const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(bytes_, _mm_set1_epi8('+')),
                                        _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('e')),
                                                     _mm_cmpeq_epi8(lower, _mm_set1_epi8('d'))));
    return minus_to_nine() | static_cast<uint32_t>(_mm_movemask_epi8(others));
#else
    uint32_t mask = minus_to_nine();
    for (int i = 0; i < kMaskBytes; ++i) {
      const char lower = static_cast<char>(bytes_[i] | 0x20);
      if (bytes_[i] == '+' || lower == 'e' || lower == 'd') mask |= 1u << i;
    }
    return mask;
#endif
  }

  // Bytes '-' to '9': the digits, the point, the minus and the slash.
  uint32_t minus_to_nine() const {
#if defined(__SSE2__)
    // Moved to the lowest signed bytes, those and no others.
    const __m128i moved = _mm_add_epi8(bytes_, _mm_set1_epi8(0x80 - '-'));
    const __m128i in_range = _mm_cmpgt_epi8(_mm_set1_epi8(-128 + ('9' - '-' + 1)), moved);
    return static_cast<uint32_t>(_mm_movemask_epi8(in_range));
#else
    uint32_t mask = 0;
    for (int i = 0; i < kMaskBytes; ++i)
      if (bytes_[i] >= '-' && bytes_[i] <= '9') mask |= 1u << i;
    return mask;
#endif
  }

 private:
#if defined(__SSE2__)
  __m128i bytes_;
#else
  char bytes_[kMaskBytes];
#endif
};

}  // namespace bdt
