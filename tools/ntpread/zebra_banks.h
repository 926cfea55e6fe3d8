// Splitting an object into its ZEBRA bank images. Links are store addresses
// of the writing program and are not needed: banks are identified by their
// Hollerith IDs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/file_format.h"

namespace bdt::ntp {

struct Bank {
  uint32_t hollerith_id = 0;  // 4 ASCII characters, first one in the high byte
  uint32_t number = 0;        // numeric bank ID
  uint32_t links = 0;         // NL
  uint32_t structural_links = 0;
  std::span<const uint32_t> data;  // the ND data words
};

// Replaces `banks` with the images of `object` (which they then point
// into). Throws ntp::Error, naming `what`, if the object is not a
// consistent sequence of bank images.
void parse_banks(std::span<const uint32_t> object, const std::string& what,
                 std::vector<Bank>& banks);

// The first bank with this Hollerith ID, or nullptr.
const Bank* find_bank(const std::vector<Bank>& banks, uint32_t hollerith_id);

}  // namespace bdt::ntp
