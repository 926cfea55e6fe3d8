#include "hbook/rz_file.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "hbook/bulk_words.h"
#include "hbook/store_addresses.h"

namespace bdt::hbook {

RzFile::RzFile(std::string path, const Layout& layout, uint32_t creation_date)
    : layout_(layout),
      file_(std::move(path)),
      stream_(file_),
      directory_(layout, creation_date),
      records_(layout) {
  // Record 1 is never used by RZ; it is written once, as zeros.
  static const std::array<uint32_t, kRecordWords> zeros{};
  file_.write_records(1, zeros.data(), 1);
}

bool RzFile::has_room_for(ObjectKind kind, int slot) const {
  return records_.has_room_for(object_length(kind, kNtupleShapes[slot]));
}

void RzFile::stream(const uint32_t* words, uint32_t count) {
  while (count > 0) {
    if (stream_.room() == 0) stream_.start_record(next_continuation_++);
    const uint32_t n = std::min(count, stream_.room());
    stream_.put(words, n);
    words += n;
    count -= n;
  }
}

void RzFile::place(const format::ObjectSteps& steps, const ObjectImage& image) {
  directory_.add_data_records(steps.first_new_record, steps.new_records);
  const format::ObjectPlace& p = steps.place;
  // Only an object that starts a new record starts at its word 1.
  if (p.first_word == 1) {
    stream_.start_record(p.first_record);
    next_continuation_ = p.first_record + 1;
  } else {
    next_continuation_ = steps.first_new_record;
  }
  stream(image.head.data(), image.head_length);
  stream(image.body, image.body_length);
  stream(image.tail.data(), image.tail_length);
}

uint32_t RzFile::write(ObjectKind kind, int slot, uint32_t number, const NtuplePayload& payload,
                       uint32_t date_and_flags) {
  const uint32_t id = static_cast<uint32_t>(kNtupleShapes[slot].id);
  // Buffer numbers only grow, so only header keys can exist already.
  const bool key_exists = number == 0 && directory_.find_key(id, 0) != 0;
  const format::ObjectSteps steps =
      records_.write_object(object_length(kind, kNtupleShapes[slot]), key_exists);
  if (steps.extension_record != 0) directory_.extend(steps.extension_record);
  // An extension moves the key entries up by one word: look again.
  uint32_t key_entry = key_exists ? directory_.find_key(id, 0) : 0;
  if (steps.deletes_old_cycle) {
    directory_.delete_single_cycle_key(key_entry);
    key_entry = 0;
  }
  if (steps.second_extension_record != 0) directory_.extend(steps.second_extension_record);
  // The store addresses reflect every extension made so far, this
  // object's own included.
  const ObjectImage image =
      build_object(kind, slot, store_addresses(layout_, records_.extensions()), payload);
  place(steps, image);
  const uint32_t cycle = directory_.add_cycle(key_entry, id, number, date_and_flags, steps.place);
  // The directory's own count of free words is the one the allocation
  // rule decides extensions by.
  assert(directory_.free_words() == records_.free_directory_words());
  return cycle;
}

void RzFile::close(uint32_t modification_date) {
  directory_.finish(modification_date, records_.current());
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
