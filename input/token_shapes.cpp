#include "input/token_shapes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "input/blank_tokens.h"
#include "input/number_token.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BDT_TOKEN_SHAPES 1
#include <immintrin.h>
#endif

namespace bdt {

constexpr int kSlots = 512;  // 16 lengths x 16 point places x sign or not

// One token shape: the classes of its bytes (0 past its end), and how its
// digits are gathered: the mantissa's right-aligned into bytes 0..11, the
// exponent's into bytes 12..15, 0x80 (a zero) elsewhere.
struct alignas(64) TokenShapes::Shape {
  uint8_t classes[16];
  uint8_t gather[16];
  int32_t length;            // bytes; 0 for an empty slot
  int32_t scale;             // -(digits after the point)
  int32_t exponent_sign_at;  // the byte that is '-' for a negative exponent (the blank after the
                             // token when it has no sign)
};

TokenShapes::TokenShapes() : shapes_(new Shape[kSlots]()) {}
TokenShapes::~TokenShapes() = default;

int TokenShapes::shapes_kept() const {
  return static_cast<int>(std::count_if(&shapes_[0], &shapes_[0] + kSlots,
                                        [](const Shape& s) { return s.length != 0; }));
}

#if defined(BDT_TOKEN_SHAPES)

namespace {

// Byte classes, one bit each: the digits' bit is the sign bit of a byte,
// so that one movemask gives where the digits are, and the two blank
// classes are the only ones above 0x10 as signed bytes.
constexpr uint8_t kDigit = 0x80;
constexpr uint8_t kControlBlank = 0x40;  // tab, line feed, carriage return
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kSign = 0x01;
constexpr uint8_t kPoint = 0x02;
constexpr uint8_t kLetter = 0x04;  // E, e, D, d

// A byte's class is kLowNibble[low] & kHighNibble[high]: every other byte
// gets 0, which no shape holds.
alignas(16) constexpr uint8_t kLowNibble[16] = {kDigit | kSpace,
                                                kDigit,
                                                kDigit,
                                                kDigit,
                                                kDigit | kLetter,
                                                kDigit | kLetter,
                                                kDigit,
                                                kDigit,
                                                kDigit,
                                                kDigit | kControlBlank,
                                                kControlBlank,
                                                kSign,
                                                0,
                                                kControlBlank | kSign,
                                                kPoint,
                                                0};
alignas(16) constexpr uint8_t kHighNibble[16] = {kControlBlank,
                                                 0,
                                                 kSpace | kSign | kPoint,
                                                 kDigit,
                                                 kLetter,
                                                 0,
                                                 kLetter,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0,
                                                 0};

// For the token starts: the blank whose low nibble is the index, else 0,
// so that a byte equal to its entry is a blank.
alignas(32) constexpr uint8_t kBlankOfNibble[32] = {
    ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0,
    ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0};

// The tables give each byte the class its role says, the blanks being those
// of the free format (blank_tokens.h).
constexpr bool is_blank(unsigned c) {
  for (const char blank : blank_tokens_detail::kBlanks)
    if (c == static_cast<unsigned char>(blank)) return true;
  return false;
}
constexpr uint8_t class_by_role(unsigned c) {
  if (c >= '0' && c <= '9') return kDigit;
  if (is_blank(c)) return c == ' ' ? kSpace : kControlBlank;
  if (c == '+' || c == '-') return kSign;
  if (c == '.') return kPoint;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') return kLetter;
  return 0;
}
constexpr bool tables_agree_with_roles() {
  for (unsigned c = 0; c < 256; ++c) {
    if ((kLowNibble[c & 15] & kHighNibble[c >> 4]) != class_by_role(c)) return false;
    if ((kBlankOfNibble[c & 15] == c) != is_blank(c)) return false;
  }
  return true;
}
static_assert(tables_agree_with_roles());

constexpr int kMaxMantissaDigits = 12;  // three groups of four in the gathered bytes
constexpr int kMaxExponentDigits = 4;   // the fourth group
constexpr int kBatch = 64;              // tokens a pass takes at most

}  // namespace

namespace {

// The shape of a token of `length` bytes whose byte classes are `classes`, when it is a number of
// the reader's real forms with at most kMaxMantissaDigits digits and kMaxExponentDigits exponent
// digits: [sign] digits [. [digits]] or [sign] . digits, then optionally (E|e|D|d) [sign] digits or
// sign digits.
bool make_shape(int length, const uint8_t* classes, TokenShapes::Shape& shape) {
  int at = 0;
  if (classes[0] == kSign) ++at;
  int mantissa[16];
  int mantissa_digits = 0;
  int fraction_digits = 0;
  bool point = false;
  for (; at < length; ++at) {
    if (classes[at] == kDigit) {
      mantissa[mantissa_digits++] = at;
      fraction_digits += point;
    } else if (classes[at] == kPoint && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissa_digits == 0 || mantissa_digits > kMaxMantissaDigits) return false;
  int exponent_sign_at = length;
  int exponent[16];
  int exponent_digits = 0;
  if (at < length) {
    const bool letter = classes[at] == kLetter;
    at += letter;
    if (at < length && classes[at] == kSign) {
      exponent_sign_at = at++;
    } else if (!letter) {
      return false;
    }
    for (; at < length; ++at) {
      if (classes[at] != kDigit) return false;
      exponent[exponent_digits++] = at;
    }
    if (exponent_digits == 0 || exponent_digits > kMaxExponentDigits) return false;
  }
  for (int i = 0; i < 16; ++i) shape.classes[i] = i < length ? classes[i] : 0;
  std::fill(std::begin(shape.gather), std::end(shape.gather), uint8_t{0x80});
  for (int i = 0; i < mantissa_digits; ++i)
    shape.gather[kMaxMantissaDigits - mantissa_digits + i] = static_cast<uint8_t>(mantissa[i]);
  for (int i = 0; i < exponent_digits; ++i)
    shape.gather[16 - exponent_digits + i] = static_cast<uint8_t>(exponent[i]);
  shape.length = length;
  shape.scale = -fraction_digits;
  shape.exponent_sign_at = exponent_sign_at;
  return true;
}

}  // namespace

#define BDT_SHAPES_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt,sse4.1,ssse3")))
#define BDT_SHAPES_INLINE BDT_SHAPES_TARGET __attribute__((always_inline)) inline

bool TokenShapes::supported() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }();
  return has;
}

namespace {

BDT_SHAPES_INLINE __m128i byte_classes(__m128i bytes) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(bytes, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  return _mm_and_si128(
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kLowNibble)), low),
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kHighNibble)), high));
}

// Where a shape is kept: by its length, where its point is and whether it
// starts with a sign, which tell the shapes of a file apart (a plain
// decimal's digit count before and after the point; the form of an
// exponent follows from them for the forms programs write). Lengths of 16
// and more come to a slot of their own, whose shape never matches.
BDT_SHAPES_INLINE uint32_t slot_of(__m128i bytes, const char* token, uint32_t length) {
  // From the bytes rather than their classes, so that the slot is known
  // sooner: a point, and a first byte '+' or '-' (0 or 2 above '+').
  const auto points =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  const auto point = static_cast<uint32_t>(std::countr_zero(_bzhi_u32(points, length) | 0x8000u));
  const uint32_t sign =
      ((static_cast<uint32_t>(static_cast<unsigned char>(token[0])) - '+') & ~2u) == 0;
  return (length & 15) << 5 | point << 1 | sign;
}

// Offsets from p of the tokens starting in the 64-byte chunks from p on
// (while they begin before end), until `wanted` are found: writes up to
// wanted + 40 entries; returns how many starts (at least `wanted`, or all
// before end).
BDT_SHAPES_INLINE int token_starts(const char* p, const char* end, int wanted, uint32_t* out) {
  const __m256i blanks_of = _mm256_load_si256(reinterpret_cast<const __m256i*>(kBlankOfNibble));
  uint64_t blank_before = 1;  // p starts a token unless it is a blank
  int found = 0;
  for (uint32_t at = 0; found < wanted && p + at < end; at += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 32));
    const auto low = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(blanks_of, a), a)));
    const auto high = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(blanks_of, b), b)));
    const uint64_t blanks = uint64_t{high} << 32 | low;
    const uint64_t starts = ~blanks & (blanks << 1 | blank_before);
    blank_before = blanks >> 63;
    found += blank_tokens_detail::write_offsets(at, starts, out + found);
  }
  return found;
}

// m x 10^scale to float for the tokens' (mantissa, scale x 2 + sign)
// pairs while it is the correctly rounded value, as scaled_to_float forms
// it, four at a time: m is below 2^40, so it becomes a double by filling
// in the exponent bits of 2^52 and taking 2^52 away. A group with a value
// that scaled_to_float takes another way (a zero mantissa, a power of ten
// outside the table, a product beside a midpoint or below the normal
// floats) goes through it one by one. Returns how many are in out[].
BDT_SHAPES_INLINE int values_of(const uint64_t* mantissas, const int32_t* scales, int n,
                                float* out) {
  using namespace number_token_detail;
  const __m256i two_52 = _mm256_set1_epi64x(0x4330000000000000);
  const __m256i below_float = _mm256_set1_epi64x(static_cast<int64_t>(kBelowFloat));
  const __m256i midpoint_low =
      _mm256_set1_epi64x(static_cast<int64_t>(kMidpoint - kMidpointMargin));
  const __m256i margin = _mm256_set1_epi64x(2 * kMidpointMargin + 1);
  const __m256i least_normal = _mm256_set1_epi64x(kLeastNormalExponent - 1);
  const __m128i lowest = _mm_set1_epi32(kLowestPower - 1);
  const __m128i highest = _mm_set1_epi32(kHighestPower + 1);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mantissas + i));
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scales + i));
    const __m128i scale = _mm_srai_epi32(packed, 1);
    const __m128i in_table =
        _mm_and_si128(_mm_cmpgt_epi32(scale, lowest), _mm_cmpgt_epi32(highest, scale));
    const __m128i at = _mm_and_si128(_mm_sub_epi32(scale, _mm_set1_epi32(kLowestPower)), in_table);
    const __m256d power = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kPowers, at,
                                                   _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    const __m256d whole =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(m, two_52)), _mm256_castsi256_pd(two_52));
    const __m256d d = _mm256_mul_pd(whole, power);
    const __m256i bits = _mm256_castpd_si256(d);
    const __m256i from_midpoint =
        _mm256_sub_epi64(_mm256_and_si256(bits, below_float), midpoint_low);
    const __m256i special = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi64(m, _mm256_setzero_si256()),
                        _mm256_cmpgt_epi64(least_normal, _mm256_srli_epi64(bits, 52))),
        _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), from_midpoint),
                            _mm256_cmpgt_epi64(margin, from_midpoint)));
    if (_mm256_movemask_pd(_mm256_castsi256_pd(special)) != 0 ||
        _mm_movemask_ps(_mm_castsi128_ps(in_table)) != 0xF) {
      for (int k = i; k < i + 4; ++k)
        if (!scaled_to_float(mantissas[k], scales[k] >> 1, static_cast<uint32_t>(scales[k] & 1),
                             out[k]))
          return k;
      continue;
    }
    const __m128i signs = _mm_slli_epi32(packed, 31);
    _mm_storeu_ps(out + i, _mm_or_ps(_mm256_cvtpd_ps(d), _mm_castsi128_ps(signs)));
  }
  for (; i < n; ++i)
    if (!scaled_to_float(mantissas[i], scales[i] >> 1, static_cast<uint32_t>(scales[i] & 1),
                         out[i]))
      return i;
  return n;
}

}  // namespace

BDT_SHAPES_TARGET TokenShapes::Read TokenShapes::read_reals(const char* p, const char* end,
                                                            float* out, int count) {
  uint32_t starts[kBatch + 40];
  uint8_t lengths[kBatch];
  uint16_t slots[kBatch];
  uint64_t mantissas[kBatch];
  int32_t scales[kBatch];  // scale x 2 + (1 for a minus sign)
  Shape* const shapes = shapes_.get();
  const __m128i zero_digit = _mm_set1_epi8('0');
  const __m128i tens = _mm_set1_epi16(0x010A);          // 10, 1 in byte pairs
  const __m128i hundreds = _mm_set1_epi32(0x00010064);  // 100, 1 in word pairs
  const __m256i blanks_of = _mm256_load_si256(reinterpret_cast<const __m256i*>(kBlankOfNibble));
  int v = 0;
  while (v < count) {
    const int wanted = std::min(count - v, kBatch);
    const int found = std::min(token_starts(p, end, wanted, starts), wanted);
    if (found == 0) break;

    // Each token's shape, while they are kept ones; a shape not yet kept
    // is made from the batch's first token only, so that no slot a token
    // before it uses changes within the batch.
    int n = 0;
    for (; n < found; ++n) {
      const char* token = p + starts[n];
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(token));
      const __m128i classes = byte_classes(bytes);
      const auto blanks = static_cast<uint32_t>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_shuffle_epi8(_mm256_castsi256_si128(blanks_of), bytes), bytes)));
      const auto length = static_cast<uint32_t>(std::countr_zero(blanks | 0x10000u));
      const uint32_t slot = slot_of(bytes, token, length);
      const Shape& shape = shapes[slot];
      const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
          classes, _mm_load_si128(reinterpret_cast<const __m128i*>(shape.classes)))));
      if (_bzhi_u32(~same, length) != 0 || static_cast<uint32_t>(shape.length) != length)
          [[unlikely]] {
        if (n > 0 || length >= 16) break;
        alignas(16) uint8_t token_classes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(token_classes), classes);
        if (!make_shape(static_cast<int>(length), token_classes, shapes[slot])) break;
      }
      lengths[n] = static_cast<uint8_t>(length);
      slots[n] = static_cast<uint16_t>(slot);
    }
    if (n == 0) return {v, p + starts[0]};

    // Their digits gathered and combined: the mantissa from three groups
    // of four, the exponent from the fourth.
    for (int i = 0; i < n; ++i) {
      const char* token = p + starts[i];
      const Shape& shape = shapes[slots[i]];
      const __m128i digits =
          _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(token)), zero_digit);
      const __m128i gathered =
          _mm_shuffle_epi8(digits, _mm_load_si128(reinterpret_cast<const __m128i*>(shape.gather)));
      const __m128i fours = _mm_madd_epi16(_mm_maddubs_epi16(gathered, tens), hundreds);
      const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(fours));
      const auto high = static_cast<uint64_t>(_mm_extract_epi64(fours, 1));
      mantissas[i] = (low & 0xFFFFFFFF) * 100000000 + (low >> 32) * 10000 + (high & 0xFFFFFFFF);
      const auto exponent = static_cast<int32_t>(high >> 32);
      const int32_t flip = -static_cast<int32_t>(token[shape.exponent_sign_at] == '-');
      scales[i] = (shape.scale + ((exponent ^ flip) - flip)) * 2 + (token[0] == '-');
    }

    // Their values; one the exact path is to decide stops the reading.
    const int done = values_of(mantissas, scales, n, out + v);
    v += done;
    if (done < n) {
      p += starts[done];
      return {v, p};
    }
    // On after the last; where a shape was missing, the next pass makes it.
    p += starts[n - 1] + lengths[n - 1];
  }
  return {v, p};
}

#else

bool TokenShapes::supported() { return false; }

TokenShapes::Read TokenShapes::read_reals(const char* p, const char*, float*, int) {
  return {0, p};
}

#endif

}  // namespace bdt
