#include "hbook/directory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace hbook {

namespace {

// Directory name "RWN" in RZ 6-bit text (R=18, W=23, N=14, first character
// in bits 0..5; a trailing blank in positions 2..4 is code 0), then three
// words of blanks (code 45 in position 1).
constexpr uint32_t kName[4] = {0x0000E5D2, 0x0000002D, 0x0000002D, 0x0000002D};
// Key tags "HBOOK-ID" and "VARIABLE", RZ 6-bit text, 4 characters a word.
constexpr uint32_t kKeyTags[4] = {0x003CF088, 0x0010998B, 0x00252056, 0x0014C081};
constexpr uint32_t kBlankPassword = 0x20202020;  // Hollerith "    "
// Word 9: name length 3 (bits 0..4), no password (bits 5..9), exchange
// mode (bit 11): the file is big-endian whatever wrote it.
constexpr uint32_t kNameLengthAndModes = 0x00000803;
constexpr uint32_t kWordsPerKey = 2;
constexpr uint32_t kKeyTypesBothInteger = 0x12;  // 3 bits per key, 2 = integer
constexpr uint32_t kDeletedCycleMark = 0xFFFFFFFF;

}  // namespace

Directory::Directory(const Layout& layout, uint32_t creation_date) : layout_(layout) {
  const uint32_t nrd = layout.initial_dir_records;
  const uint32_t lb = layout.initial_lb();
  const uint32_t lk = layout.initial_lk();
  const uint32_t le = kRecordWords * nrd;
  head_.assign(kNrd + nrd, 0);
  for (uint32_t i = 0; i < 4; ++i) h(1 + i) = kName[i];  // words 1..4; 5, 6 unused (0)
  h(7) = kBlankPassword;                                   // words 7, 8: password
  h(8) = kBlankPassword;
  h(9) = kNameLengthAndModes;
  h(10) = creation_date;  // created
  h(11) = creation_date;  // last modified, set again by the final save
  h(12) = layout.quota;
  h(kRecordsUsed) = nrd;  // highest record in use (NRD0+1) minus one
  h(kWordsUsed) = le;     // the directory's own words count as used
  h(16) = layout.format_version;
  // Word 20 starts at 2; the first object write replaces it.
  h(20) = 2;
  h(24) = kNrd;  // LD: where the record list starts
  h(kLb) = lb;
  h(kLs) = lk;   // no subdirectories: block S is empty
  h(kLk) = lk;
  h(kLf) = lk;
  h(kLc) = le + 1;  // no cycle entries yet
  h(kLe) = le;
  h(32) = kWordsPerKey;
  h(33) = kKeyTypesBothInteger;
  for (uint32_t i = 0; i < 4; ++i) h(34 + i) = kKeyTags[i];
  h(kNrd) = nrd;
  for (uint32_t j = 0; j < nrd; ++j) h(kNrd + 1 + j) = 2 + j;  // records 2..NRD0+1
  // Block B: NWREC, record length in words, creation date, bitmap.
  block_.assign(lk - lb, 0);
  block_[0] = layout.bitmap_words;
  block_[1] = kRecordWords;
  block_[2] = creation_date;
  for (uint32_t r = 2; r < 2 + nrd; ++r) mark_record(r);
  tail_.assign(le - lk + 1, 0);  // all free
  set_free_words();
}

void Directory::mark_record(uint32_t record) {
  // Record r is bit (r-1) mod 32 of bitmap word ceil(r/32), word LB+2+ceil(r/32).
  block_[2 + (record + 31) / 32] |= 1u << ((record - 1) % 32);
}

void Directory::add_words_used(uint32_t n) {
  // Words used are kept as (remainder, millions); RZ carries only once the
  // sum passes one million, not when it reaches it.
  const uint32_t t = h(kWordsUsed) + n;
  if (t > 1000000) {
    h(kWordsUsedMillions) += 1;
    h(kWordsUsed) = t - 1000000;
  } else {
    h(kWordsUsed) = t;
  }
}

uint32_t Directory::find_key(uint32_t id, uint32_t number) const {
  const uint32_t keys = h(kKeyCount);
  for (uint32_t k = 0; k < keys; ++k) {
    const uint32_t at = keys_start() + 3 * k;
    if (block_[at + 1] == id && block_[at + 2] == number) return h(kLk) + 3 * k;
  }
  return 0;
}

// Cycle entry words. Format 0 (4 words):
//   w0 = continuation record IR2 << 16 | previous cycle (16 bits)
//   w1 = date << 8 | flags
//   w2 = first record IR1 << 16 | first word IP1
//   w3 = cycle number << 20 | length N (20 bits)
// Format 1 (7 words), full-word fields:
//   w0 = previous cycle, w1 = date | flags, w2 = IR1,
//   w3 = cycle number << 20 | IP1, w4 = N, w5 = IR2, w6 = key word 1 (ID)
// In tail_, w0 holds everything but the previous-cycle field.

uint32_t Directory::literal_cycle_word0(uint32_t n) const {
  const uint32_t previous = to_index(previous_[n]);
  const uint32_t rest = tail_word(cycle_index(n));
  return layout_.extended() ? rest | previous : rest | (previous & 0xFFFF);
}

ObjectPlace Directory::cycle_place(uint32_t n) const {
  const uint32_t c = cycle_index(n);
  ObjectPlace p;
  if (layout_.extended()) {
    p.first_record = tail_word(c + 2);
    p.first_word = tail_word(c + 3) & 0xFFFFF;
    p.length = tail_word(c + 4);
    p.continuation_record = tail_word(c + 5);
  } else {
    p.first_record = tail_word(c + 2) >> 16;
    p.first_word = tail_word(c + 2) & 0xFFFF;
    p.length = tail_word(c + 3) & 0xFFFFF;
    p.continuation_record = tail_word(c) >> 16;
  }
  return p;
}

uint32_t Directory::add_cycle(uint32_t key_entry, uint32_t id, uint32_t number,
                              uint32_t date_and_flags, const ObjectPlace& place) {
  uint32_t cycle = 1;
  uint32_t previous = 0;
  uint32_t key = 0;  // key ordinal
  if (key_entry == 0) {
    // New key entry at LF: three free words become key words.
    key = h(kKeyCount);
    block_.push_back(0);  // word +0: newest cycle, kept in newest_
    block_.push_back(id);
    block_.push_back(number);
    tail_.resize(tail_.size() - 3);
    newest_.push_back(0);
    h(kKeyCount) += 1;
    h(kLf) += 3;
  } else {
    key = (key_entry - h(kLk)) / 3;
    previous = to_index(newest_[key]);
    cycle = cycle_number(cycle_at(previous)) + 1;
  }
  const uint32_t c = h(kLc) - cycle_words();
  h(kLc) = c;
  if (layout_.extended()) {
    const std::array<uint32_t, 7> w = {0,
                                       date_and_flags,
                                       place.first_record,
                                       cycle << 20 | place.first_word,
                                       place.length,
                                       place.continuation_record,
                                       id};
    for (uint32_t i = 0; i < 7; ++i) tail_word(c + i) = w[i];
  } else {
    tail_word(c) = place.continuation_record << 16;
    tail_word(c + 1) = date_and_flags;
    tail_word(c + 2) = place.first_record << 16 | place.first_word;
    tail_word(c + 3) = cycle << 20 | place.length;
  }
  previous_.push_back(to_distance(previous));
  newest_[key] = to_distance(c);
  set_free_words();
  add_words_used(place.length);
  return cycle;
}

void Directory::add_data_records(uint32_t first, uint32_t count) {
  h(kRecordsUsed) += count;
  for (uint32_t r = first; r < first + count; ++r) mark_record(r);
}

void Directory::extend(uint32_t record) {
  // RZ: the array grows by one zeroed record at its end; if there are
  // cycle entries, every pointer to one (key words +0, non-zero previous-
  // cycle fields) gets +1024 and the block [LC, LE] is copied 1024 words up
  // without clearing its old place; then block B and the keys move one word
  // up, freeing a word for the new record's number in the record list.
  //
  // Here: the cycle entries keep their distance from LE and pointers are
  // distances, so neither changes. What the old place keeps, the 1024 words
  // [LC, LC+1023] (old cycle words with their pointers already moved, or
  // zeros of the new record), becomes free area just below the new LC.
  const uint32_t lc = h(kLc), le = h(kLe);
  const uint32_t new_le = le + kRecordWords;
  std::vector<uint32_t> left_behind(kRecordWords, 0);  // by distance from new_le
  for (uint32_t i = 0; i < kRecordWords; ++i) {
    const uint32_t j = lc + i;
    if (j > le) break;
    uint32_t w = tail_word(j);
    if ((j - lc) % cycle_words() == 0) {
      // Word 0 of a cycle: its previous-cycle field as it reads after the move.
      const uint32_t previous_distance = previous_[cycle_at(j)];
      const uint32_t previous = previous_distance == 0 ? 0 : new_le - previous_distance + 1;
      w |= layout_.extended() ? previous : previous & 0xFFFF;
    }
    left_behind[new_le - j - (le + 1 - lc)] = w;
  }
  const size_t cycle_block = le + 1 - lc;
  tail_.insert(tail_.begin() + static_cast<std::ptrdiff_t>(cycle_block), left_behind.begin(),
               left_behind.end());
  h(kLc) = lc + kRecordWords;
  h(kLe) = new_le;
  // Block B and the keys move up by one word over the lowest free word.
  tail_.pop_back();
  head_.push_back(record);
  h(kNrd) += 1;
  h(kLb) += 1;
  h(kLs) += 1;
  h(kLk) += 1;
  h(kLf) += 1;
  mark_record(record);
  h(kRecordsUsed) += 1;
  // Plain addition: an extension never carries into word 15.
  h(kWordsUsed) += kRecordWords;
  set_free_words();
}

void Directory::delete_single_cycle_key(uint32_t key_entry) {
  const uint32_t key = (key_entry - h(kLk)) / 3;
  const uint32_t p = to_index(newest_[key]);
  const uint32_t deleted = cycle_at(p);
  const ObjectPlace place = cycle_place(deleted);
  const uint32_t cw = cycle_words();
  newest_[key] = 0;
  // RZ marks the deleted cycle with the pieces of its object: the record
  // and length of the part in the first record, and of the rest.
  const uint32_t first_part = std::min(place.length, 1025 - place.first_word);
  const bool continued = place.continuation_record != 0;
  tail_word(p) = kDeletedCycleMark;
  previous_[deleted] = 0;
  tail_word(p + 1) = place.first_record;
  tail_word(p + 2) = continued ? place.continuation_record : 0;
  tail_word(p + 3) = (continued ? place.length - first_part : 0) | first_part << 20;
  // Squeeze the slot out: newer entries [LC, P) move up by one entry and
  // pointers into that range follow. The entry at the old LC keeps a stale
  // copy of the newest cycle, now free area.
  const uint32_t lc = h(kLc);
  const uint32_t newest_cycle = cycle_count() - 1;
  if (p != lc) {
    auto moved = [&](uint32_t distance) {
      const uint32_t index = to_index(distance);
      return distance != 0 && index >= lc && index < p ? to_distance(index + cw) : distance;
    };
    for (uint32_t n = deleted + 1; n <= newest_cycle; ++n) previous_[n] = moved(previous_[n]);
    for (uint32_t& n : newest_) n = moved(n);
    const uint32_t stale_word0 = literal_cycle_word0(newest_cycle);
    const uint32_t le = h(kLe);
    std::memmove(&tail_[le - p + 1 - cw], &tail_[le - p + 1], size_t{p - lc} * 4);
    tail_word(lc) = stale_word0;
  }
  previous_.erase(previous_.begin() + deleted);
  h(kLc) = lc + cw;
  // Remove the key entry. RZ copies [entry+3, LF+2] down, taking three
  // words of the free area with it; the last key is simply dropped and its
  // words stay as free area.
  const uint32_t lf = h(kLf);
  const uint32_t at = keys_start() + 3 * key;
  std::array<uint32_t, 3> freed;  // words LF-1, LF-2, LF-3 after the removal
  if (key + 1 < h(kKeyCount)) {
    freed = {tail_word(lf + 2), tail_word(lf + 1), tail_word(lf)};
    block_.erase(block_.begin() + at, block_.begin() + at + 3);
  } else {
    freed = {block_[at + 2], block_[at + 1], 0};
    block_.resize(at);
  }
  tail_.insert(tail_.end(), freed.begin(), freed.end());
  newest_.erase(newest_.begin() + key);
  h(kLf) = lf - 3;
  h(kKeyCount) -= 1;
  set_free_words();
}

void Directory::finish(uint32_t modification_date, const CurrentRecord& current) {
  h(11) = modification_date;
  h(18) = current.buffer_record;
  h(19) = current.record;
  h(20) = current.next_word;
}

uint32_t Directory::word(uint32_t index) const {
  if (index <= head_.size()) return head_[index - 1];
  const uint32_t lf = h(kLf), lk = h(kLk);
  if (index < lf) {
    if (index >= lk && (index - lk) % 3 == 0) return to_index(newest_[(index - lk) / 3]);
    return block_[index - h(kLb)];
  }
  const uint32_t lc = h(kLc);
  if (index >= lc && (index - lc) % cycle_words() == 0) return literal_cycle_word0(cycle_at(index));
  return tail_word(index);
}

void Directory::chunk(uint32_t chunk, uint32_t* words) const {
  for (uint32_t i = 0; i < kRecordWords; ++i) words[i] = word(chunk * kRecordWords + i + 1);
}

}  // namespace hbook
