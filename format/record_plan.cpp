#include "format/record_plan.h"

#include <algorithm>

namespace bdt::format {

namespace {

uint32_t records_to_hold(uint32_t words) { return (words + kRecordWords - 1) / kRecordWords; }

}  // namespace

RecordAllocator::RecordAllocator(const Layout& layout)
    : layout_(layout),
      next_free_record_(layout.first_data_record()),
      free_words_(kRecordWords * layout.initial_dir_records - layout.initial_lk()) {}

// Placement of an object of N words:
//  - no current record, or it is exactly full (P = 1025): the object takes
//    ceil(N/1024) new consecutive records from word 1;
//  - otherwise it starts at word P of the current record and, if it does
//    not fit the 1025-P words left, continues at word 1 of
//    ceil((N - space)/1024) new consecutive records.
uint32_t RecordAllocator::records_for(uint32_t length) const {
  if (current_.record == 0 || current_.next_word == kPastRecordEnd) return records_to_hold(length);
  const uint32_t space = kPastRecordEnd - current_.next_word;
  return length <= space ? 0 : records_to_hold(length - space);
}

bool RecordAllocator::has_room_for(uint32_t length) const {
  const uint32_t needed = (extension_due() ? 1 : 0) + records_for(length);
  return records() + needed <= layout_.highest_record;
}

// The directory grows by one record, taken from the free range: 1024 more
// words, one of them taken by the record list.
uint32_t RecordAllocator::extend_if_due() {
  if (!extension_due()) return 0;
  ++extensions_;
  free_words_ += kRecordWords - 1;
  return next_free_record_++;
}

ObjectSteps RecordAllocator::write_object(uint32_t length, bool key_exists) {
  ObjectSteps steps;
  steps.extension_record = extend_if_due();
  bool new_key = !key_exists;
  if (key_exists && layout_.deletes_old_cycles_beyond_64k() &&
      directory_end() > kSixteenBitDirectoryEnd) {
    steps.deletes_old_cycle = true;
    free_words_ += kKeyEntryWords + layout_.cycle_words;
    new_key = true;
    steps.second_extension_record = extend_if_due();
  }

  const bool fresh_record = current_.record == 0 || current_.next_word == kPastRecordEnd;
  const uint32_t count = records_for(length);
  const uint32_t first_new = next_free_record_;
  next_free_record_ += count;
  steps.first_new_record = first_new;
  steps.new_records = count;

  ObjectPlace& p = steps.place;
  p.length = length;
  uint32_t last_word;  // position of the object's last word in its last record
  if (fresh_record) {
    p.first_record = first_new;
    p.first_word = 1;
    p.continuation_record = count >= 2 ? first_new + 1 : 0;
    last_word = length - kRecordWords * (count - 1);
  } else {
    p.first_record = current_.record;
    p.first_word = current_.next_word;
    p.continuation_record = count > 0 ? first_new : 0;
    const uint32_t space = kPastRecordEnd - current_.next_word;
    last_word =
        count == 0 ? current_.next_word - 1 + length : length - space - kRecordWords * (count - 1);
  }
  const uint32_t last_record = fresh_record || count > 0 ? first_new + count - 1 : current_.record;
  if (last_word < kRecordWords) {
    current_ = {last_record, last_record, last_word + 1};
  } else if (last_record == p.first_record) {
    // Ended on the last word of its first record: the record stays current
    // and the next object starts on a new one.
    current_ = {last_record, last_record, kPastRecordEnd};
  } else {
    // Ended on the last word of a continuation record: RZ forgets the
    // record altogether (word 18 too).
    current_ = {0, 0, 1};
  }
  free_words_ -= (new_key ? kKeyEntryWords : 0) + layout_.cycle_words;
  return steps;
}

namespace {

// Follows HBOOK's writes for a row-wise ntuple: a full buffer goes out
// when the next row arrives, the first one followed by the header's first
// cycle; HROUT writes the final header of each ntuple in booking order.
class RunPlanner {
 public:
  explicit RunPlanner(const Layout& layout) : records_(layout) {}

  void append(const RowRun& run) {
    const NtupleObjects& objects = kNtupleObjects[run.ntuple];
    uint64_t rows = run.rows;
    uint32_t& held = held_rows_[run.ntuple];
    while (rows > 0 && plan_.fits) {
      if (held == objects.rows_per_buffer) {
        const uint64_t row = appended_[run.ntuple] + 1;  // the HFN that flushes
        write(objects.buffer, false, run.ntuple, row);
        if (++flushes_[run.ntuple] == 1) write(objects.first_header, false, run.ntuple, row);
        held = 0;
      }
      const uint64_t taken = std::min<uint64_t>(rows, objects.rows_per_buffer - held);
      held += static_cast<uint32_t>(taken);
      appended_[run.ntuple] += taken;
      rows -= taken;
    }
  }

  FilePlan finish() {
    for (int ntuple = 0; ntuple < 2; ++ntuple) {
      write(kNtupleObjects[ntuple].full_header, flushes_[ntuple] > 0, ntuple, 0);
    }
    plan_.records = records_.records();
    return plan_;
  }

 private:
  void write(uint32_t length, bool key_exists, int ntuple, uint64_t row) {
    if (!plan_.fits) return;
    if (!records_.has_room_for(length)) {
      plan_.fits = false;
      plan_.refused_ntuple = ntuple;
      plan_.refused_row = row;
      return;
    }
    records_.write_object(length, key_exists);
  }

  RecordAllocator records_;
  FilePlan plan_;
  uint32_t held_rows_[2] = {0, 0};
  uint64_t appended_[2] = {0, 0};
  uint64_t flushes_[2] = {0, 0};
};

}  // namespace

FilePlan plan_file(const Layout& layout, std::span<const RowRun> runs) {
  RunPlanner planner(layout);
  for (const RowRun& run : runs) planner.append(run);
  return planner.finish();
}

}  // namespace bdt::format
