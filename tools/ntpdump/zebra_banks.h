// Splitting an object into its ZEBRA bank images. Links are store addresses
// of the writing program and are not needed: banks are identified by their
// Hollerith IDs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bdt::ntp {

struct Bank {
  uint32_t hollerith_id = 0;  // 4 ASCII characters, first one in the high byte
  uint32_t number = 0;        // numeric bank ID
  uint32_t links = 0;         // NL
  uint32_t structural_links = 0;
  std::span<const uint32_t> data;  // the ND data words
};

constexpr uint32_t hollerith(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
         uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Replaces `banks` with the images of `object` (which they then point
// into). Throws ntp::Error, naming `what`, if the object is not a
// consistent sequence of bank images.
void parse_banks(std::span<const uint32_t> object, const std::string& what,
                 std::vector<Bank>& banks);

// The first bank with this Hollerith ID, or nullptr.
const Bank* find_bank(const std::vector<Bank>& banks, uint32_t hollerith_id);

}  // namespace bdt::ntp
