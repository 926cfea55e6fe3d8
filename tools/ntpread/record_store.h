// Word-level access to a file of fixed-length records (1024 words each).
// Records are numbered from 1, words inside a record from 1, as in the
// directory; every request is checked against the number of whole records.
#pragma once

#include <cstdint>
#include <span>

#include "format/file_format.h"
#include "tools/ntpread/byte_source.h"

namespace bdt::ntp {

class RecordStore {
 public:
  // Throws ntp::Error unless the source is a whole number of records; with
  // `partial_last_record`, a cut-off last record is ignored instead (to
  // salvage what a truncated file still holds).
  explicit RecordStore(const ByteSource& source, bool partial_last_record = false);

  uint64_t record_count() const { return record_count_; }
  bool cut_off() const { return cut_off_; }  // a partial last record was ignored

  // Reads out.size() words starting at word `word` of record `record` and
  // running on through the following records; converts them to host order.
  void read_words(uint64_t record, uint64_t word, std::span<uint32_t> out) const;

 private:
  const ByteSource& source_;
  uint64_t record_count_;
  bool cut_off_ = false;
};

}  // namespace bdt::ntp
