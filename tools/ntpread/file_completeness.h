// Whether the writing run finished the file. A run that stops early (the
// classic case: the file outgrows its record quota, every later write fails
// and the final headers are never written) leaves a file that reads back as
// if it were whole: each ntuple's header is the one written at its first
// buffer flush, counting only that buffer's rows. Two signs give it away,
// and a finished file never shows either: a header without the column
// ranges (HLIM) that only the final header carries, and row buffers that the
// header does not count (or whose ntuple has no header at all).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/ntpread/directory.h"
#include "tools/ntpread/ntuple_header.h"

namespace bdt::ntp {

// One ntuple the writing run did not finish.
struct UnfinishedNtuple {
  int32_t id = 0;
  bool has_header = true;    // false: row buffers but no header key
  uint64_t header_rows = 0;  // the rows its header counts
  uint64_t buffer_keys = 0;  // its row buffers in the directory
  // Filled when the file is opened for salvage: the complete row buffers
  // from buffer 1 on, and the rows they hold.
  uint64_t complete_buffers = 0;
  uint64_t salvaged_rows = 0;
};

struct Completeness {
  std::vector<UnfinishedNtuple> unfinished;  // empty: the file is whole
  // Set when no further record could be allocated: records in use (the
  // highest record) and the quota.
  std::optional<std::pair<uint64_t, uint64_t>> quota_reached;
  // Set for a file cut short: the whole records it has, and the records its
  // directory says are in use.
  std::optional<std::pair<uint64_t, uint64_t>> cut_short;

  bool whole() const { return unfinished.empty() && !cut_short; }
  // One line: what is missing and why, e.g. "incomplete file: ntuple 12 has
  // only the header of its first buffer flush ...".
  std::string message() const;
};

// Examines the headers and the directory's buffer keys.
Completeness examine_completeness(const Directory& directory,
                                  const std::vector<NtupleInfo>& ntuples);

}  // namespace bdt::ntp
