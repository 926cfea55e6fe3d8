// The RZ top directory "RWN": one array of 1024*NRD words, kept in memory
// and written out, chunk j to the record listed at word 38+j, when the
// file is closed.
//
// Layout of the array (1-based word indices, as RZ numbers them):
//   1..37    header (name, dates, quota, counters, pointers, key definition)
//   38       NRD, then 39..38+NRD the records holding the chunks
//   LB..     block B: bitmap length, record length, creation date, bitmap
//   LS = LK  (no subdirectories) key entries, 3 words each, growing up to LF
//   LF..LC-1 free words (zeros or stale copies of moved cycle entries)
//   LC..LE   cycle entries, newest at LC, growing down from LE = 1024*NRD
//
// Each extension moves the whole cycle block up by 1024 words and the keys
// up by one, and fixes every pointer into the cycle block: done literally
// that is O(directory) per extension, and a full-size run makes 634 of
// them on a directory of 650,000 words. So the array is held in three
// parts that extensions leave in place:
//   head_   words 1 .. 38+NRD
//   block_  words LB .. LF-1
//   tail_   words LF .. LE, by distance from LE (tail_[d] is word LE-d)
// and the pointers into the cycle block (key word +0, a cycle's previous
// cycle) are kept aside as distances from LE, which extensions and moves of
// the block do not change. The literal words are assembled on output.
#pragma once

#include <cstdint>
#include <vector>

#include "format/directory_entries.h"
#include "format/file_format.h"
#include "format/record_plan.h"
#include "hbook/layout.h"

namespace bdt::hbook {

using format::CurrentRecord;
using format::ObjectPlace;

class Directory {
 public:
  // The directory as HROPEN creates it: records 2..NRD0+1, no keys.
  Directory(const Layout& layout, uint32_t creation_date);

  uint32_t free_words() const { return head_[format::kDirFreeWords - 1]; }
  uint32_t end_index() const { return head_[format::kDirLe - 1]; }
  uint32_t extensions() const { return dir_record_count() - layout_.initial_dir_records; }
  uint32_t dir_record_count() const { return head_[format::kDirNrd - 1]; }
  uint32_t dir_record(uint32_t chunk) const { return head_[format::kDirNrd + chunk]; }

  // Key entry index (directory word) of key (id, number), or 0 if none.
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

  // Chunk `chunk` (0-based) of the array: 1024 words, host order.
  void chunk(uint32_t chunk, uint32_t* words) const;

 private:
  // Word `index` (1-based) of the array as it is on disk.
  uint32_t word(uint32_t index) const;

  uint32_t& h(uint32_t index) { return head_[index - 1]; }
  uint32_t h(uint32_t index) const { return head_[index - 1]; }
  uint32_t cycle_words() const { return layout_.cycle_words; }
  uint32_t cycle_count() const { return static_cast<uint32_t>(previous_.size()); }
  // block_ index of the first key.
  uint32_t keys_start() const { return h(format::kDirLk) - h(format::kDirLb); }

  // Distances from LE stand for directory indices: 0 is kept for "none".
  uint32_t to_distance(uint32_t index) const {
    return index == 0 ? 0 : h(format::kDirLe) - index + 1;
  }
  uint32_t to_index(uint32_t distance) const {
    return distance == 0 ? 0 : h(format::kDirLe) - distance + 1;
  }

  // Cycle n (0 = oldest) starts at index LE+1 - cw*(n+1).
  uint32_t cycle_index(uint32_t n) const { return h(format::kDirLe) + 1 - cycle_words() * (n + 1); }
  uint32_t cycle_at(uint32_t index) const {
    return (h(format::kDirLe) + 1 - index) / cycle_words() - 1;
  }
  uint32_t& tail_word(uint32_t index) { return tail_[h(format::kDirLe) - index]; }
  uint32_t tail_word(uint32_t index) const { return tail_[h(format::kDirLe) - index]; }
  // Word 0 of a cycle entry as on disk (its previous-cycle field filled in).
  uint32_t literal_cycle_word0(uint32_t n) const;
  // Cycle n's entry (its previous-cycle field aside, see previous_).
  format::CycleEntry cycle_entry(uint32_t n) const;
  uint32_t cycle_number(uint32_t n) const { return cycle_entry(n).cycle; }
  ObjectPlace cycle_place(uint32_t n) const;

  void add_words_used(uint32_t n);
  void set_free_words() { h(format::kDirFreeWords) = h(format::kDirLc) - h(format::kDirLf) - 1; }
  void mark_record(uint32_t record);

  Layout layout_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> block_;     // key words +0 are placeholders, see newest_
  std::vector<uint32_t> tail_;      // cycle word 0 lacks its previous-cycle field, see previous_
  std::vector<uint32_t> newest_;    // per key, in key order: distance of its newest cycle
  std::vector<uint32_t> previous_;  // per cycle, oldest first: distance of its previous cycle
};

}  // namespace bdt::hbook
