#include "hbook/data_stream.h"

#include <cstring>

namespace hbook {

DataStream::DataStream(RecordFile& file)
    : file_(file), buffer_(size_t{kHeldRecords} * kRecordWords, 0) {}

void DataStream::start_record(uint32_t record) {
  if (slots_ > 0 && record == first_record_ + slots_ && slots_ < kHeldRecords) {
    uint32_t* next = &buffer_[size_t{slots_} * kRecordWords];
    std::memcpy(next, next - kRecordWords, kRecordBytes);
    ++slots_;
  } else {
    // Not adjacent (a directory record lies between) or no room: the held
    // records are complete, so they go out now; the last one's words stay
    // as the start of the new record.
    if (slots_ > 0) {
      file_.write_records(first_record_, buffer_.data(), slots_);
      if (slots_ > 1) {
        std::memcpy(buffer_.data(), &buffer_[size_t{slots_ - 1} * kRecordWords], kRecordBytes);
      }
    }
    first_record_ = record;
    slots_ = 1;
  }
  position_ = 0;
}

void DataStream::write_out() {
  if (slots_ > 0) file_.write_records(first_record_, buffer_.data(), slots_);
}

}  // namespace hbook
