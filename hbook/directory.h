// The RZ top directory "RWN": one array of 1024*NRD words kept in memory
// and written out, chunk j to the record listed at word 38+j, when the file
// is closed.
//
// Layout of the array (1-based word indices, as RZ numbers them):
//   1..37    header (name, dates, quota, counters, pointers, key definition)
//   38       NRD, then 39..38+NRD the records holding the chunks
//   LB..     block B: bitmap length, record length, creation date, bitmap
//   LS = LK  (no subdirectories) key entries, 3 words each, growing up to LF
//   LF..LC-1 free words (zeros or stale copies of moved cycle entries)
//   LC..LE   cycle entries, newest at LC, growing down from LE = 1024*NRD
#pragma once

#include <cstdint>
#include <vector>

#include "hbook/layout.h"

namespace hbook {

// Where one cycle's object lies in the file.
struct ObjectPlace {
  uint32_t first_record = 0;         // IR1
  uint32_t first_word = 0;           // IP1, 1..1024
  uint32_t continuation_record = 0;  // IR2, 0 when the object fits its first record
  uint32_t length = 0;               // N words
};

// What the header words 18..20 say about the data record being filled.
struct CurrentRecord {
  uint32_t buffer_record = 0;  // word 18: record held in the output buffer
  uint32_t record = 0;         // word 19: current data record, 0 = none
  uint32_t next_word = 2;      // word 20: next free word in it, 1..1025
};

class Directory {
 public:
  // The directory as HROPEN creates it: records 2..NRD0+1, no keys.
  Directory(const Layout& layout, uint32_t creation_date);

  uint32_t free_words() const { return at(kNfree); }
  uint32_t end_index() const { return at(kLe); }
  uint32_t extensions() const { return at(kNrd) - layout_.initial_dir_records; }
  uint32_t dir_record_count() const { return at(kNrd); }
  uint32_t dir_record(uint32_t chunk) const { return at(kNrd + 1 + chunk); }
  uint32_t records_used() const { return at(kRecordsUsed); }

  // Key entry index of key (id, number), or 0 if there is none.
  uint32_t find_key(uint32_t id, uint32_t number) const;

  // Grows the directory by one record, `record` (just handed out).
  void extend(uint32_t record);

  // Counts `count` records handed out for data and marks them in the bitmap.
  void add_data_records(uint32_t first, uint32_t count);

  // Records a new cycle of key (id, number) for an object at `place`;
  // `key_entry` is the key's entry index or 0 to create the key. Returns
  // the cycle number.
  uint32_t add_cycle(uint32_t key_entry, uint32_t id, uint32_t number, uint32_t date_and_flags,
                     const ObjectPlace& place);

  // Deletes a key that has exactly one cycle, leaving the traces RZ leaves.
  void delete_single_cycle_key(uint32_t key_entry);

  // Final save: modification date and the data-record state words.
  void finish(uint32_t modification_date, const CurrentRecord& current);

  // Chunk `chunk` (0-based) of the array, as 1024 native words.
  const uint32_t* chunk_words(uint32_t chunk) const { return &words_[chunk * kRecordWords]; }

  uint32_t at(uint32_t index) const { return words_[index - 1]; }

 private:
  // Header word indices.
  static constexpr uint32_t kRecordsUsed = 13, kWordsUsed = 14, kWordsUsedMillions = 15,
                            kNfree = 22, kLb = 25, kLs = 26, kLk = 27, kLf = 28, kLc = 29,
                            kLe = 30, kKeyCount = 31, kNrd = 38;

  uint32_t& at(uint32_t index) { return words_[index - 1]; }
  void add_words_used(uint32_t n);
  void set_free_words() { at(kNfree) = at(kLc) - at(kLf) - 1; }
  void mark_record(uint32_t record);
  uint32_t previous_pointer(uint32_t cycle) const;
  void set_previous_pointer(uint32_t cycle, uint32_t value);
  uint32_t cycle_number(uint32_t cycle) const;
  ObjectPlace cycle_place(uint32_t cycle) const;

  Layout layout_;
  std::vector<uint32_t> words_;
};

}  // namespace hbook
