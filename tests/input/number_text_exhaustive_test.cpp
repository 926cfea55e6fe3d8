// Every float, printed and read back: the reader's number text against the C
// library's strtof, an implementation that shares no code with ours.
//
// For each of the 2^32 bit patterns with a finite value, these texts go
// through parse_real:
//   - 9 significant digits in E form ("%.9e"), which names every float
//     uniquely; also respelled in one of the reader's other exponent forms
//     (E, D, d, sign only) and read with the fixed-column rules;
//   - 9 significant digits as "%.9g" (plain digits for moderate exponents);
//   - the shortest text that reads back as the same float;
//   - the midpoint between the float and its successor in magnitude, the
//     boundary where rounding changes: its shortest double text, just above
//     or below it (or on it), and for a quarter of the patterns all its
//     digits (a tie, to even).
// The first two and the shortest text must also give the original bits from
// strtof, which checks the printer and the oracle themselves.
//
// BDTEVAL_FLOAT_SWEEP_STRIDE=n checks only every n-th pattern (a quicker
// look on a small machine); the full sweep is the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "input/number_text.h"

namespace bdt {
namespace {

constexpr uint64_t kPatterns = uint64_t{1} << 32;
constexpr uint64_t kChunk = uint64_t{1} << 16;  // patterns a worker takes at a time
constexpr size_t kMaxReported = 8;
constexpr uint32_t kMagnitude = 0x7FFFFFFF;
constexpr uint32_t kInfinityBits = 0x7F800000;
constexpr uint32_t kLargestFinite = 0x7F7FFFFF;
// Mantissas ending in binary 11 (a quarter of them, each binade's last float
// among them) also get the exact midpoint, the costliest text to read.
constexpr uint32_t kExactMidpointLowBits = 0x3;

const RealForm kFreeForm{};          // the event file and free-format reads
const RealForm kFixedForm{5, true};  // a fixed-column field (implied decimals)

uint32_t bits_of(float x) { return std::bit_cast<uint32_t>(x); }
float float_of(uint32_t b) { return std::bit_cast<float>(b); }

struct Mismatch {
  uint32_t pattern;
  std::string text;
  std::string how;  // which text and which reading rules
  bool accepted;
  uint32_t ours;
  uint32_t expected;
};

class Sweep {
 public:
  explicit Sweep(uint64_t stride) : stride_(stride) {}

  void run(unsigned threads) {
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back([this] { work(); });
    for (std::thread& w : workers) w.join();
  }

  const std::vector<Mismatch>& mismatches() const { return mismatches_; }
  uint64_t texts_checked() const { return texts_.load(); }

 private:
  // A NUL-terminated copy of a text, for strtof and for respelling.
  struct Text {
    char data[160];  // the longest, an exact midpoint, has 113 significant digits
    size_t size = 0;
    std::string_view view() const { return {data, size}; }
  };

  void work() {
    uint64_t local_texts = 0;
    for (;;) {
      if (stop_.load(std::memory_order_relaxed)) break;
      const uint64_t first = next_.fetch_add(kChunk, std::memory_order_relaxed);
      if (first >= kPatterns) break;
      // The multiples of the stride within the chunk.
      for (uint64_t p = (first + stride_ - 1) / stride_ * stride_; p < first + kChunk;
           p += stride_) {
        const uint32_t pattern = static_cast<uint32_t>(p);
        if ((pattern & kMagnitude) > kLargestFinite) continue;  // Inf and NaN: see below
        local_texts += check_pattern(pattern);
      }
    }
    texts_.fetch_add(local_texts);
  }

  // Returns the number of texts read.
  uint64_t check_pattern(uint32_t pattern) {
    const float x = float_of(pattern);
    Text e9 = print(x, std::chars_format::scientific, 8);
    Text g9 = print(x, std::chars_format::general, 9);
    Text shortest = shortest_text(x);

    const uint32_t e9_oracle = strtof_bits(e9);
    expect(pattern, e9, "%.9e by strtof", true, e9_oracle, pattern);
    expect_read(pattern, e9, "%.9e", kFreeForm, e9_oracle);
    Text respelled = respell(e9, pattern % 4);
    // The point is always there, so implied decimals must not apply.
    expect_read(pattern, respelled, "%.9e respelled, fixed-column rules", kFixedForm, e9_oracle);

    const uint32_t g9_oracle = strtof_bits(g9);
    expect(pattern, g9, "%.9g by strtof", true, g9_oracle, pattern);
    expect_read(pattern, g9, "%.9g", kFreeForm, g9_oracle);

    expect(pattern, shortest, "shortest by strtof", true, strtof_bits(shortest), pattern);
    expect_read(pattern, shortest, "shortest", kFreeForm, pattern);

    const double mid = midpoint(pattern);
    const Text near = shortest_text(mid);
    expect_read(pattern, near, "near the midpoint to its successor", kFreeForm, strtof_bits(near));
    if ((pattern & kExactMidpointLowBits) != kExactMidpointLowBits) return 5;
    const Text exact = exact_double(mid);
    expect_read(pattern, exact, "midpoint to its successor", kFreeForm, strtof_bits(exact));
    return 6;
  }

  static Text print(float x, std::chars_format format, int precision) {
    Text t;
    t.size = static_cast<size_t>(
        std::to_chars(t.data, t.data + sizeof t.data - 1, x, format, precision).ptr - t.data);
    t.data[t.size] = '\0';
    return t;
  }

  // The shortest text that reads back as the same value. For the double of
  // a midpoint it differs from it by less than half a double's unit, so
  // which way it rounds to float depends on digits far beyond the ninth.
  template <typename Real>
  static Text shortest_text(Real x) {
    Text t;
    t.size = static_cast<size_t>(std::to_chars(t.data, t.data + sizeof t.data - 1, x).ptr - t.data);
    t.data[t.size] = '\0';
    return t;
  }

  // "d.ddddddddde+XX" in another of the reader's exponent spellings:
  // variant 0 "E+XX", 1 "D+XX", 2 "dXX" (a '+' left out), 3 "+XX" (no letter).
  static Text respell(const Text& e_form, uint32_t variant) {
    static constexpr const char* kLetters[] = {"E", "D", "d", ""};
    Text t;
    const std::string_view s = e_form.view();
    const size_t e = s.find('e');
    const char sign = s[e + 1];
    std::string out(s.substr(0, e));
    out += kLetters[variant];
    if (variant != 2 || sign == '-') out += sign;
    out += s.substr(e + 2);
    out.copy(t.data, sizeof t.data - 1);
    t.size = out.size();
    t.data[t.size] = '\0';
    return t;
  }

  // The midpoint between |x| and the next float up (2^128 beyond the largest
  // finite one), with the sign of x; exact in double.
  static double midpoint(uint32_t pattern) {
    const uint32_t magnitude = pattern & kMagnitude;
    const double low = static_cast<double>(float_of(magnitude));
    const double high = magnitude == kLargestFinite ? std::ldexp(1.0, 128)
                                                    : static_cast<double>(float_of(magnitude + 1));
    const double mid = low + (high - low) / 2;
    return pattern == magnitude ? mid : -mid;
  }

  // Every digit of the double (a tie, which rounds to the even neighbour),
  // trailing zeros of the mantissa dropped. A midpoint is an odd multiple of
  // 2^-150 at the least, at most 25 bits wide: 113 significant digits cover it.
  static Text exact_double(double d) {
    char digits[160];
    const char* end =
        std::to_chars(digits, digits + sizeof digits, d, std::chars_format::scientific, 112).ptr;
    const std::string_view all(digits, static_cast<size_t>(end - digits));
    const size_t e = all.find('e');
    const size_t last = all.find_last_not_of('0', e - 1);
    const size_t keep = all[last] == '.' ? last : last + 1;
    Text t;
    all.copy(t.data, keep);
    t.size = keep + all.copy(t.data + keep, all.size() - e, e);
    t.data[t.size] = '\0';
    return t;
  }

  static uint32_t strtof_bits(const Text& t) { return bits_of(std::strtof(t.data, nullptr)); }

  void expect_read(uint32_t pattern, const Text& t, const char* how, const RealForm& form,
                   uint32_t expected) {
    float ours = 0.0f;
    const bool accepted = parse_real(t.view(), form, ours);
    expect(pattern, t, how, accepted, bits_of(ours), expected);
  }

  void expect(uint32_t pattern, const Text& t, const char* how, bool accepted, uint32_t got,
              uint32_t expected) {
    if (accepted && got == expected) return;
    stop_.store(true, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (mismatches_.size() < kMaxReported)
      mismatches_.push_back({pattern, std::string(t.view()), how, accepted, got, expected});
  }

  const uint64_t stride_;
  std::atomic<uint64_t> next_{0};
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> texts_{0};
  std::mutex mutex_;
  std::vector<Mismatch> mismatches_;
};

uint64_t stride_from_environment() {
  const char* text = std::getenv("BDTEVAL_FLOAT_SWEEP_STRIDE");
  if (text == nullptr || *text == '\0') return 1;
  const unsigned long long n = std::strtoull(text, nullptr, 10);
  return n == 0 ? 1 : n;
}

std::string hex(uint32_t b) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08" PRIX32, b);
  return s;
}

TEST(NumberTextExhaustive, EveryFloatReadsBackAsStrtofReadsIt) {
  const uint64_t stride = stride_from_environment();
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  Sweep sweep(stride);
  sweep.run(threads);
  for (const Mismatch& m : sweep.mismatches()) {
    ADD_FAILURE() << "float " << hex(m.pattern) << " (" << float_of(m.pattern) << "), " << m.how
                  << ": text \"" << m.text << "\" read as "
                  << (m.accepted ? hex(m.ours) : std::string("an error")) << ", expected "
                  << hex(m.expected);
  }
  if (sweep.mismatches().empty()) {
    std::printf("%" PRIu64 " texts of %s float patterns agree (%u threads)\n",
                sweep.texts_checked(), stride == 1 ? "all finite" : "sampled finite", threads);
  }
  if (stride == 1) {
    // 2^32 patterns less the 2^24 - 2 NaNs and two infinities, five texts
    // each and a sixth for a quarter of them.
    const uint64_t finite = kPatterns - (uint64_t{1} << 24);
    EXPECT_EQ(sweep.texts_checked(), finite * 5 + finite / 4);
  }
}

// The words for infinity and NaN, in the spellings both the reader and
// strtof take, give the same value; a NaN keeps its sign.
TEST(NumberTextExhaustive, InfinityAndNanWordsAsStrtofReadsThem) {
  for (const char* text : {"inf", "-inf", "+inf", "INF", "Inf", "infinity", "-Infinity",
                           "+INFINITY", "nan", "-nan", "+nan", "NaN", "-NAN"}) {
    float ours = 0.0f;
    ASSERT_TRUE(parse_real(text, kFreeForm, ours)) << text;
    const float oracle = std::strtof(text, nullptr);
    if (std::isnan(oracle)) {
      EXPECT_TRUE(std::isnan(ours)) << text;
      EXPECT_EQ(std::signbit(ours), std::signbit(oracle)) << text;
    } else {
      EXPECT_EQ(hex(bits_of(ours)), hex(bits_of(oracle))) << text;
    }
    float fixed = 0.0f;
    ASSERT_TRUE(parse_real(text, kFixedForm, fixed)) << text;
    EXPECT_EQ(std::isnan(fixed), std::isnan(ours)) << text;
    if (!std::isnan(ours)) { EXPECT_EQ(hex(bits_of(fixed)), hex(bits_of(ours))) << text; }
  }
  // The printer's own texts for the two infinite patterns.
  for (const uint32_t pattern : {kInfinityBits, kInfinityBits | 0x80000000u}) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, float_of(pattern)).ptr;
    float ours = 0.0f;
    ASSERT_TRUE(
        parse_real(std::string_view(text, static_cast<size_t>(end - text)), kFreeForm, ours));
    EXPECT_EQ(hex(bits_of(ours)), hex(pattern));
  }
}

}  // namespace
}  // namespace bdt
