// Streams the rows of one ntuple in order, holding one buffer object at a
// time, so memory stays constant whatever the number of rows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/ntpread/ntuple_header.h"
#include "tools/ntpread/zebra_banks.h"

namespace bdt::ntp {

class NtupleFile;

class RowReader {
 public:
  RowReader(const NtupleFile& file, const NtupleInfo& ntuple, uint64_t first, uint64_t last);

  // The next row as `columns` 32-bit patterns (valid until the next call),
  // or an empty span after the last row. Throws ntp::Error on damage.
  std::span<const uint32_t> next();

  // 1-based number of the row that next() returns next.
  uint64_t next_row() const { return next_row_; }

 private:
  void load_buffer(uint64_t buffer);

  const NtupleFile& file_;
  const NtupleInfo ntuple_;
  uint64_t next_row_;
  uint64_t last_row_;
  uint64_t loaded_ = 0;  // buffer number in buffer_, 0 = none
  uint64_t loaded_first_row_ = 0;
  std::vector<uint32_t> object_;
  std::vector<Bank> banks_;
  std::span<const uint32_t> buffer_;
};

}  // namespace bdt::ntp
