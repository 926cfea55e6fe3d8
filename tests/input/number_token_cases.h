// What the tests of the number token conversion share: a token placed with
// the room the conversion reads around it, and the C library's reading of
// the same text as the oracle.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "input/number_token.h"

namespace bdt::test {

// The token between blanks, 16 readable bytes before it and 32 after.
class PlacedToken {
 public:
  explicit PlacedToken(std::string_view text) {
    std::memset(buffer_, ' ', sizeof buffer_);
    text.copy(buffer_ + kBefore, text.size());
    length_ = static_cast<int>(text.size());
  }
  bool convert(float& out) const { return convert_number_token(buffer_ + kBefore, length_, out); }

 private:
  static constexpr int kBefore = 16;
  char buffer_[kBefore + number_token_detail::kMaxLength + 32];
  int length_;
};

// strtof's reading of a number in the reader's forms: D or d as the
// exponent letter and a sign alone before the exponent made E.
inline float strtof_reading(std::string_view text) {
  std::string c(text);
  for (size_t i = 1; i < c.size(); ++i) {
    if (c[i] == 'D' || c[i] == 'd') c[i] = 'E';
    if ((c[i] == '+' || c[i] == '-') && c[i - 1] != 'E' && c[i - 1] != 'e') c.insert(i++, "E");
  }
  return std::strtof(c.c_str(), nullptr);
}

inline uint32_t bits_of(float x) { return std::bit_cast<uint32_t>(x); }

}  // namespace bdt::test
