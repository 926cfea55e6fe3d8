// Every decimal of at most seven digits, m / 10^f for each m below 10^7
// and each f from 0 to 7, through the two conversions that form it as the
// double product m x 10^-f and round that to float (convert_plain_decimal
// and convert_clean_decimal, short_number.h): the claim that this is always
// the correctly rounded float, checked against the C library's strtof.
// Written as the data files write them: no leading zero before the point,
// so that seven fraction digits stay seven digits; a minus sign on some.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/byte_masks.h"
#include "input/short_number.h"

namespace bdt {
namespace {

constexpr uint32_t kMantissas = 10'000'000;
constexpr int kMaxFraction = 7;
constexpr uint32_t kNegativeEvery = 16;  // the sign only flips the result's sign bit

// The text of m / 10^f, ending at `end` (exclusive); returns its start.
char* write_decimal(uint32_t m, int f, bool negative, char* end) {
  char* p = end;
  for (int i = 0; i < f; ++i) {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  if (f > 0) *--p = '.';
  if (m > 0 || f == 0) {
    do {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m > 0);
  }
  if (negative) *--p = '-';
  return p;
}

TEST(ShortDecimalExhaustive, EveryDecimalOfSevenDigitsIsCorrectlyRounded) {
  // Room before the text (the conversions read the eight bytes ending at
  // its last one) and after it (they load 16 or 24 bytes from its start).
  char buffer[64];
  char* const end = buffer + 24;
  uint64_t checked = 0, failures = 0;
  for (uint32_t m = 0; m < kMantissas; ++m) {
    for (int f = 0; f <= kMaxFraction; ++f) {
      for (const bool negative : {false, true}) {
        if (negative && m % kNegativeEvery != 0) continue;
        std::memset(buffer, ' ', sizeof buffer);
        char* const text = write_decimal(m, f, negative, end);
        const int length = static_cast<int>(end - text);
        *end = '\0';
        const uint32_t expected = std::bit_cast<uint32_t>(std::strtof(text, nullptr));
        *end = ' ';

        const ByteWindow window(text);
        const TokenMasks masks{window.digits(), window.equal_to('.')};
        float plain = 0, clean = 0;
        const bool plain_ok = convert_plain_decimal(text, length, masks, plain);
        const bool clean_ok = convert_clean_decimal(text, static_cast<uint64_t>(length), clean);
        ++checked;
        if (plain_ok && clean_ok && std::bit_cast<uint32_t>(plain) == expected &&
            std::bit_cast<uint32_t>(clean) == expected)
          continue;
        if (++failures <= 10)
          ADD_FAILURE() << std::string(text, end) << ": plain " << plain_ok << " " << plain
                        << ", clean " << clean_ok << " " << clean << ", strtof "
                        << std::bit_cast<float>(expected);
      }
    }
  }
  EXPECT_EQ(failures, 0u) << "of " << checked << " texts";
}

}  // namespace
}  // namespace bdt
