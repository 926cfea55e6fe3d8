// What an ntuple's HIDN bank says about it: title, tags, number of entries,
// and how its rows are laid out in buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ntpread/directory.h"
#include "tools/ntpread/zebra_banks.h"

namespace bdt::ntp {

struct NtupleInfo {
  int32_t id = 0;
  std::string title;              // trailing blanks removed, bytes as stored
  std::vector<std::string> tags;  // one per column, trailing blanks removed
  uint32_t columns = 0;           // NDIM
  uint64_t entries = 0;           // NOENT

  // Row storage: rows 1 .. rows_per_buffer * buffers_on_disk are in the
  // hidden keys (buffer_key_id, 1 .. buffers_on_disk), the rest in the HCON
  // bank of the header object.
  uint32_t buffer_words = 0;  // NWP, data words of every HCON bank
  uint32_t rows_per_buffer = 0;
  uint64_t buffers_on_disk = 0;  // NRZB
  int32_t buffer_key_id = 0;
  uint32_t next_buffer_word = 0;  // IFIRST: 1 + columns * the rows in the header's buffer
  uint32_t bank_number = 0;       // the HIDN bank's numeric ID, the ntuple's ID
  ObjectLocation header;          // newest cycle of key (id, 0)
  // The HLIM bank of that header: min1, max1, min2, max2, ... as bit
  // patterns; empty if the header has none (it is written by HROUT only).
  std::vector<uint32_t> column_ranges;

  uint64_t rows_in_header() const { return entries - rows_per_buffer * buffers_on_disk; }
};

// Decodes and checks the HIDN bank of ntuple `id`; throws ntp::Error.
NtupleInfo decode_ntuple_header(int32_t id, const Bank& hidn);

}  // namespace bdt::ntp
