// The data records of the file as they are filled, kept in memory until a
// run of consecutive records can go out in one large write.
//
// RZ fills one 1024-word output buffer and writes it to each data record in
// turn without ever clearing it, so a record not completely filled keeps,
// beyond its last written word, the words of the data record before it
// (zeros before the first one). Only the file's last data record can show
// this, so the tail is copied in once, when that record is written.
//
// Directory records handed out between data records are written as zeros
// here and get their content at close: the file is then written as one
// sequence of large contiguous writes, which file systems handle best.
// Each write is one call, made in the caller's time: the records are
// gathered in one buffer of kHeldRecords records (1 MiB), which goes to
// the file when it is full or when a record outside it starts.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "hbook/bulk_words.h"
#include "hbook/layout.h"
#include "hbook/record_file.h"

namespace bdt::hbook {

class DataStream {
 public:
  explicit DataStream(RecordFile& file);

  // Starts filling `record` at its word 1. The record being filled so far
  // must be complete.
  void start_record(uint32_t record);

  // Words still free in the record being filled (0 = full, or none started).
  uint32_t room() const { return kRecordWords - position_; }
  uint32_t current_record() const { return current_record_; }

  // Appends words (host order) to the record being filled; `count` <= room().
  void put(const uint32_t* words, uint32_t count) {
    copy_swapping_bytes(words, slot(current_slot_) + position_, count);
    position_ += count;
  }

  // Writes every held record, the partly filled one included.
  void write_out();

 private:
  // 1 MiB per write: measured as fast as 2 or 4 MiB batches, and it stays
  // in the caches between being filled and being written.
  static constexpr uint32_t kHeldRecords = 256;

  uint32_t* slot(uint32_t i) { return buffer_.data() + size_t{i} * kRecordWords; }
  void write_held();

  RecordFile& file_;
  std::vector<uint32_t> buffer_;      // kHeldRecords records, disk order
  uint32_t first_record_ = 0;         // record number of slot 0
  uint32_t slots_ = 0;                // slots in use
  uint32_t current_slot_ = 0;         // the data record being filled
  uint32_t current_record_ = 0;       // its number, 0 before the first
  uint32_t position_ = kRecordWords;  // words filled in it
  // The data record before the current one: a held slot, or (kNone) the
  // copy kept of the last one written out (zeros before any).
  static constexpr uint32_t kNone = ~0u;
  uint32_t previous_slot_ = kNone;
  std::vector<uint32_t> previous_;
};

}  // namespace bdt::hbook
