#include "hbook/data_stream.h"

#include <cstring>

namespace bdt::hbook {

DataStream::DataStream(RecordFile& file)
    : file_(file), buffer_(size_t{kHeldRecords} * kRecordWords, 0), previous_(kRecordWords, 0) {}

void DataStream::write_held() {
  std::memcpy(previous_.data(), slot(current_slot_), kRecordBytes);
  file_.write_records(first_record_, buffer_.data(), slots_);
  previous_slot_ = kNone;
  slots_ = 0;
}

void DataStream::start_record(uint32_t record) {
  const uint32_t next = first_record_ + slots_;
  if (slots_ == 0 || record < next || record - next + 1 > kHeldRecords - slots_) {
    if (slots_ > 0) write_held();
    first_record_ = record;
  } else {
    // Directory records in between (one at most) are held as zeros.
    previous_slot_ = current_slot_;
    for (uint32_t r = next; r < record; ++r) std::memset(slot(slots_++), 0, kRecordBytes);
  }
  current_slot_ = slots_++;
  current_record_ = record;
  position_ = 0;
}

void DataStream::write_out() {
  if (slots_ == 0) return;
  const uint32_t* before = previous_slot_ == kNone ? previous_.data() : slot(previous_slot_);
  std::memcpy(slot(current_slot_) + position_, before + position_,
              size_t{kRecordWords - position_} * 4);
  // The batch goes out; the last record stays held, moved to slot 0, as
  // it may still receive words.
  std::memcpy(previous_.data(), slot(current_slot_), kRecordBytes);
  file_.write_records(first_record_, buffer_.data(), slots_);
  if (current_slot_ != 0) std::memcpy(slot(0), slot(current_slot_), kRecordBytes);
  first_record_ += current_slot_;
  slots_ = 1;
  current_slot_ = 0;
  previous_slot_ = kNone;
}

}  // namespace bdt::hbook
