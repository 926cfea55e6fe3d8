/*
 * Opens the bytes as an NtupleFile and drains one RowReader per ntuple until it returns an empty
 * row, adding everything into one ReadSummary; exceptions pass through to the caller.
 */
#include "tests/ntpread/read_everything.h"

#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::ntp {

ReadSummary read_everything(std::span<const std::byte> bytes) {
  const NtupleFile file = NtupleFile::from_memory(bytes);
  ReadSummary summary;
  for (const NtupleInfo& nt : file.ntuples()) {
    ++summary.ntuples;
    RowReader rows = file.rows(nt);
    for (auto row = rows.next(); !row.empty(); row = rows.next()) {
      ++summary.rows;
      for (uint32_t w : row) summary.checksum ^= w;
    }
  }
  return summary;
}

}  // namespace bdt::ntp
