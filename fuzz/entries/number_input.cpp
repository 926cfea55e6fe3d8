// Number text, converted by the readers and by the C library.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/entries/support.h"
#include "input/number_text.h"
#include "input/number_token.h"
#include "input/token_shapes.h"

namespace bdt::fuzz {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The real-number forms restated plainly: the value as canonical text for
// strtof ("-123e-7"), or nothing when the text is not a number. Long
// exponents and mantissas are left out (nullopt with `skip` set).
std::optional<std::string> canonical_real(std::string_view t, int implied, bool bare_is_zero,
                                          bool& skip) {
  skip = false;
  size_t i = 0;
  std::string out;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') out = "-";
    ++i;
  }
  std::string lower;
  for (size_t j = i; j < t.size(); ++j)
    lower.push_back(t[j] >= 'A' && t[j] <= 'Z' ? static_cast<char>(t[j] - 'A' + 'a') : t[j]);
  if (lower == "nan") return out + "nan";
  if (lower == "inf" || lower == "infinity") return out + "inf";

  std::string digits;
  bool point = false;
  int64_t fraction = 0;
  for (; i < t.size() && digit(t[i]); ++i) digits.push_back(t[i]);
  if (i < t.size() && t[i] == '.') {
    point = true;
    for (++i; i < t.size() && digit(t[i]); ++i, ++fraction) digits.push_back(t[i]);
  }
  int64_t exponent = 0;
  if (i < t.size()) {
    const char c = t[i];
    bool negative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    } else if (c == '+' || c == '-') {
      negative = c == '-';
      ++i;
    } else {
      return std::nullopt;
    }
    if (i == t.size()) return std::nullopt;
    std::string e;
    for (; i < t.size(); ++i) {
      if (!digit(t[i])) return std::nullopt;
      e.push_back(t[i]);
    }
    if (e.size() > 9) {
      skip = true;
      return std::nullopt;
    }
    exponent = std::stoll(e);
    if (negative) exponent = -exponent;
  }
  if (digits.empty()) {
    if (!bare_is_zero) return std::nullopt;
    digits = "0";
  }
  if (digits.size() > 400) {
    skip = true;
    return std::nullopt;
  }
  return out + digits + "e" + std::to_string(exponent - (point ? fraction : implied));
}

// `got` must be, bit for bit, the float strtof reads from the canonical text.
void require_as_strtof(float got, const std::string& canonical, const char* what) {
  const float want = std::strtof(canonical.c_str(), nullptr);
  uint32_t a, b;
  std::memcpy(&a, &got, 4);
  std::memcpy(&b, &want, 4);
  require(a == b, what);
}

void compare_real(std::string_view text, int implied, bool bare_is_zero) {
  bool skip = false;
  const auto expected = canonical_real(text, implied, bare_is_zero, skip);
  float got = 0.0f;
  const bool ok = parse_real(text, RealForm{implied, bare_is_zero}, got);
  if (skip) return;
  require(ok == expected.has_value(), "parse_real accepts other text than the number forms");
  if (!ok) return;
  if (std::isnan(std::strtof(expected->c_str(), nullptr))) {
    require(std::isnan(got), "NaN text read as a number");
    return;
  }
  require_as_strtof(got, *expected, "parse_real differs from the correctly rounded value");
}

// The event reader's token conversion: where it takes the text (at most
// 16 bytes between blanks), the value strtof reads.
void compare_token(std::string_view text) {
  if (text.size() > number_token_detail::kMaxLength) return;
  char placed[16 + number_token_detail::kMaxLength + 32];
  std::memset(placed, ' ', sizeof placed);
  text.copy(placed + 16, text.size());
  float got = 0.0f;
  if (!convert_number_token(placed + 16, static_cast<int>(text.size()), got)) return;
  bool skip = false;
  const auto expected = canonical_real(text, 0, false, skip);
  require(expected.has_value(), "the token conversion takes text that is no number");
  require_as_strtof(got, *expected,
                    "the token conversion differs from the correctly rounded value");
}

// The table of token shapes, on the text followed by a blank as a list of
// one value: where it takes the first token, the value strtof reads, and
// the reading ends right after that token.
void compare_shaped_token(std::string_view text) {
  if (!TokenShapes::supported() || text.size() > 64) return;
  char block[64 + 1 + 1 + 96];
  std::memset(block, '7', sizeof block);  // past the end: bytes that would read as numbers
  text.copy(block, text.size());
  block[text.size()] = ' ';
  block[text.size() + 1] = '\0';
  TokenShapes shapes;
  float got = 0.0f;
  const TokenShapes::Read read = shapes.read_reals(block, block + text.size() + 1, &got, 1);
  require(read.stop >= block && read.stop <= block + text.size() + 1,
          "the table of shapes stops outside the text");
  if (read.values == 0) return;
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t start = text.find_first_not_of(kBlanks);
  require(start != std::string_view::npos, "the table of shapes reads a number in blanks");
  const size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
  require(read.stop == block + end, "the table of shapes reads past the number's token");
  bool skip = false;
  const auto expected = canonical_real(text.substr(start, end - start), 0, false, skip);
  require(expected.has_value(), "the table of shapes takes text that is no number");
  require_as_strtof(got, *expected, "the table of shapes differs from the correctly rounded value");
}

void compare_integer(std::string_view text) {
  std::optional<int64_t> expected;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits(text.substr(i));
  bool all_digits = !digits.empty();
  for (char c : digits) all_digits = all_digits && digit(c);
  if (all_digits) {
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() <= 10) {
      const int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
      const int64_t value = negative ? -magnitude : magnitude;
      if (value >= INT32_MIN && value <= INT32_MAX) expected = value;
    }
  }
  int32_t got = 0;
  const bool ok = parse_int32(text, got);
  require(ok == expected.has_value(), "parse_int32 accepts other text than a 32-bit integer");
  require(!ok || got == *expected, "parse_int32 reads another value");
}

}  // namespace

int number_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  compare_real(text, 0, false);  // free format
  compare_real(text, 5, true);   // fixed columns, E12.5
  compare_real(text, 2, true);   // fixed columns, F10.2
  compare_token(text);
  compare_shaped_token(text);
  compare_integer(text);
  return 0;
}

}  // namespace bdt::fuzz
