#include "hbook/rz_file.h"

#include <algorithm>
#include <array>

#include "hbook/bulk_words.h"
#include "hbook/store_addresses.h"

namespace bdt::hbook {

namespace {

uint32_t records_to_hold(uint32_t words) { return (words + kRecordWords - 1) / kRecordWords; }

}  // namespace

RzFile::RzFile(std::string path, const Layout& layout, uint32_t creation_date)
    : layout_(layout),
      creation_date_(creation_date),
      file_(std::move(path)),
      stream_(file_),
      directory_(layout, creation_date),
      next_free_record_(layout.first_data_record()) {
  // Record 1 is never used by RZ; it is written once, as zeros.
  static const std::array<uint32_t, kRecordWords> zeros{};
  file_.write_records(1, zeros.data(), 1);
}

RzFile::RzFile(RecordFile::NoFile, std::string path, const Layout& layout,
               uint32_t creation_date)
    : layout_(layout),
      creation_date_(creation_date),
      file_(std::move(path), RecordFile::NoFile{}),
      stream_(file_),
      directory_(layout, creation_date),
      next_free_record_(layout.first_data_record()) {}

// Placement of an object of N words:
//  - no current record, or it is exactly full (P = 1025): the object takes
//    ceil(N/1024) new consecutive records from word 1;
//  - otherwise it starts at word P of the current record and, if it does
//    not fit the 1025-P words left, continues at word 1 of
//    ceil((N - space)/1024) new consecutive records.
uint32_t RzFile::records_for(uint32_t length) const {
  if (current_.record == 0 || current_.next_word == format::kPastRecordEnd)
    return records_to_hold(length);
  const uint32_t space = format::kPastRecordEnd - current_.next_word;
  return length <= space ? 0 : records_to_hold(length - space);
}

bool RzFile::has_room_for(ObjectKind kind, int slot) const {
  const bool extends = directory_.free_words() < layout_.extension_threshold;
  const uint32_t needed =
      (extends ? 1 : 0) + records_for(object_length(kind, kNtupleShapes[slot]));
  return next_free_record_ - 1 + needed <= layout_.highest_record;
}

void RzFile::stream(const uint32_t* words, uint32_t count, bool in_disk_order) {
  while (count > 0) {
    if (stream_.room() == 0) stream_.start_record(next_continuation_++);
    const uint32_t n = std::min(count, stream_.room());
    if (in_disk_order) {
      stream_.put_in_disk_order(words, n);
    } else {
      stream_.put(words, n);
    }
    words += n;
    count -= n;
  }
}

ObjectPlace RzFile::place(const ObjectImage& image) {
  ObjectPlace p;
  p.length = image.length();
  const uint32_t new_records = records_for(p.length);
  const uint32_t first_new = next_free_record_;
  next_free_record_ += new_records;
  directory_.add_data_records(first_new, new_records);
  if (current_.record == 0 || current_.next_word == format::kPastRecordEnd) {
    p.first_record = first_new;
    p.first_word = 1;
    p.continuation_record = new_records >= 2 ? first_new + 1 : 0;
    stream_.start_record(first_new);
    next_continuation_ = first_new + 1;
  } else {
    p.first_record = current_.record;
    p.first_word = current_.next_word;
    p.continuation_record = new_records > 0 ? first_new : 0;
    next_continuation_ = first_new;
  }
  stream(image.head.data(), image.head_length);
  stream(image.body, image.body_length, image.body_in_disk_order);
  stream(image.tail.data(), image.tail_length);

  const uint32_t last_record = stream_.current_record();
  if (stream_.room() > 0) {
    current_ = {last_record, last_record, kRecordWords - stream_.room() + 1};
  } else if (last_record == p.first_record) {
    // Ended on the last word of its first record: the record stays current
    // and the next object starts on a new one.
    current_ = {last_record, last_record, format::kPastRecordEnd};
  } else {
    // Ended on the last word of a continuation record: RZ forgets the
    // record altogether (word 18 too).
    current_ = {0, 0, 1};
  }
  return p;
}

uint32_t RzFile::write(ObjectKind kind, int slot, uint32_t number, const NtuplePayload& payload,
                       uint32_t date_and_flags) {
  const uint32_t id = static_cast<uint32_t>(kNtupleShapes[slot].id);
  // Before any object RZ makes sure the directory can take its key and
  // cycle entry, growing by one record (taken from the data stream).
  auto extend_if_short = [this] {
    if (directory_.free_words() < layout_.extension_threshold) {
      directory_.extend(next_free_record_++);
    }
  };
  extend_if_short();
  // Buffer numbers only grow, so only header keys can exist already.
  uint32_t key_entry = number == 0 ? directory_.find_key(id, 0) : 0;
  if (key_entry != 0 && layout_.deletes_old_cycles_beyond_64k() &&
      directory_.end_index() > format::kSixteenBitDirectoryEnd) {
    directory_.delete_single_cycle_key(key_entry);
    key_entry = 0;
    extend_if_short();
  }
  // The store addresses reflect every extension made so far, this
  // object's own included.
  const ObjectImage image =
      build_object(kind, slot, store_addresses(layout_, directory_.extensions()), payload);
  const ObjectPlace p = place(image);
  log_.push_back({kind, static_cast<uint8_t>(slot), number, date_and_flags, p});
  return directory_.add_cycle(key_entry, id, number, date_and_flags, p);
}

void RzFile::read_object(const ObjectPlace& place, uint32_t* words) {
  const uint32_t first_part = std::min(place.length, format::kPastRecordEnd - place.first_word);
  file_.read_disk_words(place.first_record, place.first_word, first_part, words);
  if (place.length > first_part) {
    // Continuation records are consecutive.
    file_.read_disk_words(place.continuation_record, 1, place.length - first_part,
                          words + first_part);
  }
}

void RzFile::close(uint32_t modification_date) {
  directory_.finish(modification_date, current_);
  stream_.write_out();
  for (uint32_t j = 0; j < directory_.dir_record_count(); ++j) {
    std::array<uint32_t, kRecordWords> words, disk;
    directory_.chunk(j, words.data());
    copy_swapping_bytes(words.data(), disk.data(), kRecordWords);
    file_.write_records(directory_.dir_record(j), disk.data(), 1);
  }
  file_.close();
}

}  // namespace bdt::hbook
