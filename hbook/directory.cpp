#include "hbook/directory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace bdt::hbook {

namespace {

using namespace format;

}  // namespace

Directory::Directory(const Layout& layout, uint32_t creation_date) : layout_(layout) {
  const uint32_t nrd = layout.initial_dir_records;
  const uint32_t lb = layout.initial_lb();
  const uint32_t lk = layout.initial_lk();
  const uint32_t le = kRecordWords * nrd;
  head_.assign(kDirNrd + nrd, 0);
  // Words 5 and 6 stay unused (0).
  for (uint32_t i = 0; i < kDirNameWords; ++i) h(kDirName + i) = kTopDirectoryName[i];
  h(kDirPassword) = kBlankWord;
  h(kDirPassword + 1) = kBlankWord;
  h(kDirModes) = kTopDirectoryModes;
  h(kDirCreated) = creation_date;
  h(kDirModified) = creation_date;  // set again by the final save
  h(kDirQuota) = layout.quota;
  h(kDirRecordsUsed) = nrd;  // highest record in use (NRD0+1) minus one
  h(kDirWordsUsed) = le;     // the directory's own words count as used
  h(kDirFormatVersion) = layout.format_version;
  // Word 20 starts at 2; the first object write replaces it.
  h(kDirNextWord) = 2;
  h(kDirLd) = kDirNrd;  // where NRD and the record list are
  h(kDirLb) = lb;
  h(kDirLs) = lk;  // no subdirectories: block S is empty
  h(kDirLk) = lk;
  h(kDirLf) = lk;
  h(kDirLc) = le + 1;  // no cycle entries yet
  h(kDirLe) = le;
  h(kDirWordsPerKey) = kWordsPerKey;
  h(kDirKeyTypes) = kKeyTypesBothInteger;
  for (uint32_t i = 0; i < 4; ++i) h(kDirKeyTags + i) = kKeyTags[i];
  h(kDirNrd) = nrd;
  for (uint32_t j = 0; j < nrd; ++j) h(kDirNrd + 1 + j) = 2 + j;  // records 2..NRD0+1
  // Block B: NWREC, record length in words, creation date, bitmap.
  block_.assign(lk - lb, 0);
  block_[kBlockBitmapWords] = layout.bitmap_words;
  block_[kBlockRecordLength] = kRecordWords;
  block_[kBlockCreated] = creation_date;
  for (uint32_t r = 2; r < 2 + nrd; ++r) mark_record(r);
  tail_.assign(le - lk + 1, 0);  // all free
  set_free_words();
}

void Directory::mark_record(uint32_t record) {
  block_[kBlockBitmap + bitmap_word_of(record)] |= bitmap_bit_of(record);
}

void Directory::add_words_used(uint32_t n) {
  // Words used are kept as (remainder, millions); RZ carries only once the
  // sum passes one million, not when it reaches it.
  const uint32_t t = h(kDirWordsUsed) + n;
  if (t > 1000000) {
    h(kDirWordsUsedMillions) += 1;
    h(kDirWordsUsed) = t - 1000000;
  } else {
    h(kDirWordsUsed) = t;
  }
}

uint32_t Directory::find_key(uint32_t id, uint32_t number) const {
  const uint32_t keys = h(kDirKeyCount);
  for (uint32_t k = 0; k < keys; ++k) {
    const uint32_t at = keys_start() + kKeyEntryWords * k;
    if (block_[at + kKeyId] == id && block_[at + kKeyNumber] == number)
      return h(kDirLk) + kKeyEntryWords * k;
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
  return layout_.extended() ? rest | previous : rest | (previous & kLowHalfWord);
}

ObjectPlace Directory::cycle_place(uint32_t n) const {
  const uint32_t c = cycle_index(n);
  ObjectPlace p;
  if (layout_.extended()) {
    p.first_record = tail_word(c + 2);
    p.first_word = tail_word(c + 3) & kLowTwentyBits;
    p.length = tail_word(c + 4);
    p.continuation_record = tail_word(c + 5);
  } else {
    p.first_record = tail_word(c + 2) >> kHalfWordShift;
    p.first_word = tail_word(c + 2) & kLowHalfWord;
    p.length = tail_word(c + 3) & kLowTwentyBits;
    p.continuation_record = tail_word(c) >> kHalfWordShift;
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
    key = h(kDirKeyCount);
    block_.push_back(0);  // word +0: newest cycle, kept in newest_
    block_.push_back(id);
    block_.push_back(number);
    tail_.resize(tail_.size() - 3);
    newest_.push_back(0);
    h(kDirKeyCount) += 1;
    h(kDirLf) += 3;
  } else {
    key = (key_entry - h(kDirLk)) / 3;
    previous = to_index(newest_[key]);
    cycle = cycle_number(cycle_at(previous)) + 1;
  }
  const uint32_t c = h(kDirLc) - cycle_words();
  h(kDirLc) = c;
  if (layout_.extended()) {
    const std::array<uint32_t, 7> w = {0,
                                       date_and_flags,
                                       place.first_record,
                                       cycle << kCycleNumberShift | place.first_word,
                                       place.length,
                                       place.continuation_record,
                                       id};
    for (uint32_t i = 0; i < 7; ++i) tail_word(c + i) = w[i];
  } else {
    tail_word(c) = place.continuation_record << kHalfWordShift;
    tail_word(c + 1) = date_and_flags;
    tail_word(c + 2) = place.first_record << kHalfWordShift | place.first_word;
    tail_word(c + 3) = cycle << kCycleNumberShift | place.length;
  }
  previous_.push_back(to_distance(previous));
  newest_[key] = to_distance(c);
  set_free_words();
  add_words_used(place.length);
  return cycle;
}

void Directory::add_data_records(uint32_t first, uint32_t count) {
  h(kDirRecordsUsed) += count;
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
  const uint32_t lc = h(kDirLc), le = h(kDirLe);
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
      w |= layout_.extended() ? previous : previous & kLowHalfWord;
    }
    left_behind[new_le - j - (le + 1 - lc)] = w;
  }
  const size_t cycle_block = le + 1 - lc;
  tail_.insert(tail_.begin() + static_cast<std::ptrdiff_t>(cycle_block), left_behind.begin(),
               left_behind.end());
  h(kDirLc) = lc + kRecordWords;
  h(kDirLe) = new_le;
  // Block B and the keys move up by one word over the lowest free word.
  tail_.pop_back();
  head_.push_back(record);
  h(kDirNrd) += 1;
  h(kDirLb) += 1;
  h(kDirLs) += 1;
  h(kDirLk) += 1;
  h(kDirLf) += 1;
  mark_record(record);
  h(kDirRecordsUsed) += 1;
  // Plain addition: an extension never carries into word 15.
  h(kDirWordsUsed) += kRecordWords;
  set_free_words();
}

void Directory::delete_single_cycle_key(uint32_t key_entry) {
  const uint32_t key = (key_entry - h(kDirLk)) / 3;
  const uint32_t p = to_index(newest_[key]);
  const uint32_t deleted = cycle_at(p);
  const ObjectPlace place = cycle_place(deleted);
  const uint32_t cw = cycle_words();
  newest_[key] = 0;
  // RZ marks the deleted cycle with the pieces of its object: the record
  // and length of the part in the first record, and of the rest.
  const uint32_t first_part = std::min(place.length, kPastRecordEnd - place.first_word);
  const bool continued = place.continuation_record != 0;
  tail_word(p) = kDeletedCycleMark;
  previous_[deleted] = 0;
  tail_word(p + 1) = place.first_record;
  tail_word(p + 2) = continued ? place.continuation_record : 0;
  tail_word(p + 3) = (continued ? place.length - first_part : 0) | first_part << kCycleNumberShift;
  // Squeeze the slot out: newer entries [LC, P) move up by one entry and
  // pointers into that range follow. The entry at the old LC keeps a stale
  // copy of the newest cycle, now free area.
  const uint32_t lc = h(kDirLc);
  const uint32_t newest_cycle = cycle_count() - 1;
  if (p != lc) {
    auto moved = [&](uint32_t distance) {
      const uint32_t index = to_index(distance);
      return distance != 0 && index >= lc && index < p ? to_distance(index + cw) : distance;
    };
    for (uint32_t n = deleted + 1; n <= newest_cycle; ++n) previous_[n] = moved(previous_[n]);
    for (uint32_t& n : newest_) n = moved(n);
    const uint32_t stale_word0 = literal_cycle_word0(newest_cycle);
    const uint32_t le = h(kDirLe);
    std::memmove(&tail_[le - p + 1 - cw], &tail_[le - p + 1], size_t{p - lc} * 4);
    tail_word(lc) = stale_word0;
  }
  previous_.erase(previous_.begin() + deleted);
  h(kDirLc) = lc + cw;
  // Remove the key entry. RZ copies [entry+3, LF+2] down, taking three
  // words of the free area with it; the last key is simply dropped and its
  // words stay as free area.
  const uint32_t lf = h(kDirLf);
  const uint32_t at = keys_start() + kKeyEntryWords * key;
  std::array<uint32_t, 3> freed;  // words LF-1, LF-2, LF-3 after the removal
  if (key + 1 < h(kDirKeyCount)) {
    freed = {tail_word(lf + 2), tail_word(lf + 1), tail_word(lf)};
    block_.erase(block_.begin() + at, block_.begin() + at + 3);
  } else {
    freed = {block_[at + 2], block_[at + 1], 0};
    block_.resize(at);
  }
  tail_.insert(tail_.end(), freed.begin(), freed.end());
  newest_.erase(newest_.begin() + key);
  h(kDirLf) = lf - 3;
  h(kDirKeyCount) -= 1;
  set_free_words();
}

void Directory::finish(uint32_t modification_date, const CurrentRecord& current) {
  h(kDirModified) = modification_date;
  h(kDirBufferRecord) = current.buffer_record;
  h(kDirCurrentRecord) = current.record;
  h(kDirNextWord) = current.next_word;
}

uint32_t Directory::word(uint32_t index) const {
  if (index <= head_.size()) return head_[index - 1];
  const uint32_t lf = h(kDirLf), lk = h(kDirLk);
  if (index < lf) {
    if (index >= lk && (index - lk) % kKeyEntryWords == 0)
      return to_index(newest_[(index - lk) / kKeyEntryWords]);
    return block_[index - h(kDirLb)];
  }
  const uint32_t lc = h(kDirLc);
  if (index >= lc && (index - lc) % cycle_words() == 0) return literal_cycle_word0(cycle_at(index));
  return tail_word(index);
}

void Directory::chunk(uint32_t chunk, uint32_t* words) const {
  for (uint32_t i = 0; i < kRecordWords; ++i) words[i] = word(chunk * kRecordWords + i + 1);
}

}  // namespace bdt::hbook
