#include "hbook/data_stream.h"

#include <cstring>

namespace hbook {

DataStream::DataStream(RecordFile& file)
    : writer_(file, kHeldRecords), buffer_(writer_.take_buffer()), previous_(kRecordWords, 0) {}

void DataStream::write_held() {
  std::memcpy(previous_.data(), slot(current_slot_), kRecordBytes);
  writer_.write(buffer_, first_record_, slots_);
  buffer_ = writer_.take_buffer();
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
  // The batch goes out; the last record stays where it was, as the
  // current record may still receive words.
  const uint32_t first = first_record_, slots = slots_, current = current_slot_;
  uint32_t* held = buffer_;
  std::memcpy(previous_.data(), slot(current_slot_), kRecordBytes);
  writer_.write(held, first, slots);
  writer_.finish();
  buffer_ = writer_.take_buffer();
  std::memmove(buffer_, held + size_t{current} * kRecordWords, kRecordBytes);  // may be `held`
  first_record_ = first + current;
  slots_ = 1;
  current_slot_ = 0;
  previous_slot_ = kNone;
}

}  // namespace hbook
