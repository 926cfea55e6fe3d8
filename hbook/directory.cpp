#include "hbook/directory.h"

#include <algorithm>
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

Directory::Directory(const Layout& layout, uint32_t creation_date)
    : layout_(layout), words_(size_t{kRecordWords} * layout.initial_dir_records, 0) {
  const uint32_t nrd = layout.initial_dir_records;
  const uint32_t lb = layout.initial_lb();
  const uint32_t lk = layout.initial_lk();
  const uint32_t le = kRecordWords * nrd;
  for (uint32_t i = 0; i < 4; ++i) at(1 + i) = kName[i];  // words 1..4; 5, 6 unused (0)
  at(7) = kBlankPassword;                                   // words 7, 8: password
  at(8) = kBlankPassword;
  at(9) = kNameLengthAndModes;
  at(10) = creation_date;  // created
  at(11) = creation_date;  // last modified, set again by the final save
  at(12) = layout.quota;
  at(kRecordsUsed) = nrd;  // highest record in use (NRD0+1) minus one
  at(kWordsUsed) = le;     // the directory's own words count as used
  at(16) = layout.format_version;
  // Word 20 starts at 2; the first object write replaces it.
  at(20) = 2;
  at(24) = kNrd;  // LD: where the record list starts
  at(kLb) = lb;
  at(kLs) = lk;   // no subdirectories: block S is empty
  at(kLk) = lk;
  at(kLf) = lk;
  at(kLc) = le + 1;  // no cycle entries yet
  at(kLe) = le;
  at(32) = kWordsPerKey;
  at(33) = kKeyTypesBothInteger;
  for (uint32_t i = 0; i < 4; ++i) at(34 + i) = kKeyTags[i];
  at(kNrd) = nrd;
  for (uint32_t j = 0; j < nrd; ++j) at(kNrd + 1 + j) = 2 + j;  // records 2..NRD0+1
  at(lb) = layout.bitmap_words;  // NWREC
  at(lb + 1) = kRecordWords;     // record length in words
  at(lb + 2) = creation_date;
  for (uint32_t r = 2; r < 2 + nrd; ++r) mark_record(r);
  set_free_words();
}

void Directory::mark_record(uint32_t record) {
  // Record r is bit (r-1) mod 32 of bitmap word ceil(r/32).
  at(at(kLb) + 2 + (record + 31) / 32) |= 1u << ((record - 1) % 32);
}

void Directory::add_words_used(uint32_t n) {
  // Words used are kept as (remainder, millions); RZ carries only once the
  // sum passes one million, not when it reaches it.
  const uint32_t t = at(kWordsUsed) + n;
  if (t > 1000000) {
    at(kWordsUsedMillions) += 1;
    at(kWordsUsed) = t - 1000000;
  } else {
    at(kWordsUsed) = t;
  }
}

uint32_t Directory::find_key(uint32_t id, uint32_t number) const {
  for (uint32_t k = at(kLk); k < at(kLf); k += 3) {
    if (at(k + 1) == id && at(k + 2) == number) return k;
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

uint32_t Directory::previous_pointer(uint32_t cycle) const {
  return layout_.extended() ? at(cycle) : at(cycle) & 0xFFFF;
}

void Directory::set_previous_pointer(uint32_t cycle, uint32_t value) {
  if (layout_.extended()) {
    at(cycle) = value;
  } else {
    at(cycle) = (at(cycle) & 0xFFFF0000u) | (value & 0xFFFF);
  }
}

uint32_t Directory::cycle_number(uint32_t cycle) const { return at(cycle + 3) >> 20; }

ObjectPlace Directory::cycle_place(uint32_t cycle) const {
  ObjectPlace p;
  if (layout_.extended()) {
    p.first_record = at(cycle + 2);
    p.first_word = at(cycle + 3) & 0xFFFFF;
    p.length = at(cycle + 4);
    p.continuation_record = at(cycle + 5);
  } else {
    p.first_record = at(cycle + 2) >> 16;
    p.first_word = at(cycle + 2) & 0xFFFF;
    p.length = at(cycle + 3) & 0xFFFFF;
    p.continuation_record = at(cycle) >> 16;
  }
  return p;
}

uint32_t Directory::add_cycle(uint32_t key_entry, uint32_t id, uint32_t number,
                              uint32_t date_and_flags, const ObjectPlace& place) {
  uint32_t cycle = 1;
  uint32_t previous = 0;
  if (key_entry == 0) {
    // New key entry at LF: word +0 (newest cycle) is set below.
    key_entry = at(kLf);
    at(key_entry + 1) = id;
    at(key_entry + 2) = number;
    at(kKeyCount) += 1;
    at(kLf) += 3;
  } else {
    previous = at(key_entry);
    cycle = cycle_number(previous) + 1;
  }
  const uint32_t c = at(kLc) - layout_.cycle_words;
  at(kLc) = c;
  if (layout_.extended()) {
    at(c) = previous;
    at(c + 1) = date_and_flags;
    at(c + 2) = place.first_record;
    at(c + 3) = cycle << 20 | place.first_word;
    at(c + 4) = place.length;
    at(c + 5) = place.continuation_record;
    at(c + 6) = id;
  } else {
    at(c) = place.continuation_record << 16 | (previous & 0xFFFF);
    at(c + 1) = date_and_flags;
    at(c + 2) = place.first_record << 16 | place.first_word;
    at(c + 3) = cycle << 20 | place.length;
  }
  at(key_entry) = c;
  set_free_words();
  add_words_used(place.length);
  return cycle;
}

void Directory::add_data_records(uint32_t first, uint32_t count) {
  at(kRecordsUsed) += count;
  for (uint32_t r = first; r < first + count; ++r) mark_record(r);
}

void Directory::extend(uint32_t record) {
  // The array grows by one zeroed record at its end.
  words_.resize(words_.size() + kRecordWords, 0);
  const uint32_t lc = at(kLc), le = at(kLe);
  if (lc <= le) {
    // Cycle entries move 1024 words up, so every pointer to one moves too:
    // key words +0 and the non-zero previous-cycle fields (16-bit fields
    // wrap). The old place is not cleared; its words stay as stale copies
    // in the free area until new entries overwrite them.
    for (uint32_t k = at(kLk); k < at(kLf); k += 3) at(k) += kRecordWords;
    for (uint32_t c = lc; c <= le; c += layout_.cycle_words) {
      const uint32_t prev = previous_pointer(c);
      if (prev != 0) set_previous_pointer(c, prev + kRecordWords);
    }
    std::memmove(&at(lc + kRecordWords), &at(lc), size_t{le - lc + 1} * 4);
  }
  at(kLc) = lc + kRecordWords;
  at(kLe) = le + kRecordWords;
  // Block B, block S and the keys move one word up to free a slot in the
  // record list for the new record's number.
  const uint32_t lb = at(kLb), lf = at(kLf);
  std::memmove(&at(lb + 1), &at(lb), size_t{lf - lb} * 4);
  at(kLb) += 1;
  at(kLs) += 1;
  at(kLk) += 1;
  at(kLf) += 1;
  at(kNrd) += 1;
  at(kNrd + at(kNrd)) = record;
  mark_record(record);
  at(kRecordsUsed) += 1;
  // Plain addition: an extension never carries into word 15.
  at(kWordsUsed) += kRecordWords;
  set_free_words();
}

void Directory::delete_single_cycle_key(uint32_t key_entry) {
  const uint32_t p = at(key_entry);
  const ObjectPlace place = cycle_place(p);
  at(key_entry) = 0;
  // RZ marks the deleted cycle with the pieces of its object: the record
  // and length of the part in the first record, and of the rest.
  const uint32_t first_part = std::min(place.length, 1025 - place.first_word);
  const bool continued = place.continuation_record != 0;
  at(p) = kDeletedCycleMark;
  at(p + 1) = place.first_record;
  at(p + 2) = continued ? place.continuation_record : 0;
  at(p + 3) = (continued ? place.length - first_part : 0) | first_part << 20;
  // Squeeze the slot out: newer entries [LC, P) move up by one entry and
  // pointers into that range follow. The entry at the old LC keeps a stale
  // copy of the newest cycle.
  const uint32_t lc = at(kLc);
  const uint32_t cw = layout_.cycle_words;
  if (p != lc) {
    for (uint32_t c = lc; c + cw <= p; c += cw) {
      const uint32_t prev = previous_pointer(c);
      if (prev >= lc && prev < p) set_previous_pointer(c, prev + cw);
    }
    for (uint32_t k = at(kLk); k < at(kLf); k += 3) {
      if (at(k) >= lc && at(k) < p) at(k) += cw;
    }
    std::memmove(&at(lc + cw), &at(lc), size_t{p - lc} * 4);
  }
  at(kLc) = lc + cw;
  // Remove the key entry. RZ copies [entry+3, LF+2] down, taking three
  // words of the free area with it; the last key is simply dropped.
  const uint32_t lf = at(kLf);
  if (key_entry + 3 < lf) {
    std::memmove(&at(key_entry), &at(key_entry + 3), size_t{lf - key_entry} * 4);
  }
  at(kLf) = lf - 3;
  at(kKeyCount) -= 1;
  set_free_words();
}

void Directory::finish(uint32_t modification_date, const CurrentRecord& current) {
  at(11) = modification_date;
  at(18) = current.buffer_record;
  at(19) = current.record;
  at(20) = current.next_word;
}

}  // namespace hbook
