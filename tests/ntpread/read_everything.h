// One call that exercises the whole reader on a block of bytes: open, list,
// stream every row of every ntuple. For the corruption tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bdt::ntp {

struct ReadSummary {
  uint64_t ntuples = 0;
  uint64_t rows = 0;
  uint32_t checksum = 0;  // xor of every word read, so no read is optimised away
};

// Throws ntp::Error if the bytes are not a readable file; nothing else.
ReadSummary read_everything(std::span<const std::byte> bytes);

}  // namespace bdt::ntp
