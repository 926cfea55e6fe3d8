// The two directory layouts of an ntuple file: the default one of HROPEN
// option "N" (quota 32,000 records, RZ directory format 0) and the
// extended one of option "QE" (any quota, format 1). Every other number of
// the file's record structure follows from these parameters and the words
// of file_format.h.
#pragma once

#include <cstdint>

#include "format/file_format.h"

namespace bdt::format {

// The quota a run that outgrows the default one is opened with ("NQE"):
// room for the largest run of the program (~66,300 records) and margin.
inline constexpr uint32_t kExtendedRunQuota = 100000;

struct Layout {
  uint32_t quota = 0;                // directory word 12
  uint32_t format_version = 0;       // directory word 16: 0 default, 1 extended
  uint32_t bitmap_words = 0;         // NWREC = floor((quota-1)/32)+1
  uint32_t initial_dir_records = 0;  // NRD0: records 2..NRD0+1 hold the directory at creation
  uint32_t cycle_words = 0;          // 4 (format 0) or 7 (format 1) words per cycle entry
  uint32_t extension_threshold = 0;  // extend the directory before a write when NFREE < this
  uint32_t highest_record = 0;       // RZ hands out no record above quota-3

  bool extended() const { return format_version == kFormatExtended; }
  // Format 0 keeps cycle pointers in 16 bits; rewriting a key in a
  // directory longer than 65,536 words deletes its old cycle instead.
  bool deletes_old_cycles_beyond_64k() const { return format_version == kFormatDefault; }
  // Logical directory index of its first bitmap block word (LB) at creation.
  uint32_t initial_lb() const { return kDirNrd + initial_dir_records + 1; }
  uint32_t initial_lk() const { return initial_lb() + kBlockFixedWords + bitmap_words; }
  uint32_t first_data_record() const { return initial_dir_records + 2; }
};

// Option "N": quota 32,000, format 0.
Layout default_layout();

// Option "Q" (format 0, quota clamped to 100..65,000) or "QE" (format 1,
// quota at least 100; capped at 524,288 records, the last one a 32-bit byte
// offset of the real reader can reach).
Layout quota_layout(int64_t requested_quota, bool extended);

}  // namespace bdt::format
