// The data records of the file as they are filled, kept in memory until a
// run of consecutive records can go out in one large write.
//
// RZ fills one 1024-word output buffer and writes it to each data record in
// turn without ever clearing it, so a record not completely filled keeps,
// beyond its last written word, the words of the data record before it
// (zeros before the first one). Starting every record as a copy of the
// previous one reproduces this; only the file's last data record can show it.
#pragma once

#include <cstdint>
#include <vector>

#include "hbook/big_endian.h"
#include "hbook/layout.h"
#include "hbook/record_file.h"

namespace hbook {

class DataStream {
 public:
  explicit DataStream(RecordFile& file);

  // Starts filling `record` at its word 1. The record being filled so far
  // must be complete.
  void start_record(uint32_t record);

  // Words still free in the record being filled (0 = full, or none started).
  uint32_t room() const { return kRecordWords - position_; }
  uint32_t current_record() const { return slots_ == 0 ? 0 : first_record_ + slots_ - 1; }

  // Appends words (host order) to the record being filled; `count` <= room().
  void put(const uint32_t* words, uint32_t count) {
    uint32_t* out = &buffer_[size_t{slots_ - 1} * kRecordWords + position_];
    for (uint32_t i = 0; i < count; ++i) out[i] = to_disk_order(words[i]);
    position_ += count;
  }

  // Writes every held record, the partly filled one included.
  void write_out();

 private:
  static constexpr uint32_t kHeldRecords = 256;  // 1 MiB per write

  RecordFile& file_;
  std::vector<uint32_t> buffer_;  // kHeldRecords records, disk order
  uint32_t first_record_ = 0;     // record number of slot 0
  uint32_t slots_ = 0;            // slots in use; the last one is being filled
  uint32_t position_ = kRecordWords;  // words filled in the last slot
};

}  // namespace hbook
