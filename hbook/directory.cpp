#include "hbook/directory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>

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
    const KeyEntry key =
        decode_key(std::span(block_).subspan(keys_start() + kKeyEntryWords * k, kKeyEntryWords));
    if (key.id == id && key.number == number) return h(kDirLk) + kKeyEntryWords * k;
  }
  return 0;
}

// In tail_, a cycle's word 0 holds everything but its previous-cycle field.
uint32_t Directory::literal_cycle_word0(uint32_t n) const {
  return with_previous(tail_word(cycle_index(n)), to_index(previous_[n]), layout_.format_version);
}

CycleEntry Directory::cycle_entry(uint32_t n) const {
  const uint32_t c = cycle_index(n);
  CycleWords w{};
  for (uint32_t i = 0; i < cycle_words(); ++i) w[i] = tail_word(c + i);
  return decode_cycle(w, layout_.format_version);
}

ObjectPlace Directory::cycle_place(uint32_t n) const {
  const CycleEntry e = cycle_entry(n);
  ObjectPlace p;
  p.first_record = e.first_record;
  p.first_word = e.first_word;
  p.length = e.length;
  p.continuation_record = e.continuation_record;
  return p;
}

uint32_t Directory::add_cycle(uint32_t key_entry, uint32_t id, uint32_t number,
                              uint32_t date_and_flags, const ObjectPlace& place) {
  uint32_t cycle = 1;
  uint32_t previous = 0;
  uint32_t key = 0;  // key ordinal
  if (key_entry == 0) {
    // New key entry at LF: free words become key words (its newest cycle
    // is kept in newest_).
    key = h(kDirKeyCount);
    for (const uint32_t w : encode_key({0, id, number})) block_.push_back(w);
    tail_.resize(tail_.size() - kKeyEntryWords);
    newest_.push_back(0);
    h(kDirKeyCount) += 1;
    h(kDirLf) += kKeyEntryWords;
  } else {
    key = (key_entry - h(kDirLk)) / kKeyEntryWords;
    previous = to_index(newest_[key]);
    cycle = cycle_number(cycle_at(previous)) + 1;
  }
  const uint32_t c = h(kDirLc) - cycle_words();
  h(kDirLc) = c;
  const CycleWords w = encode_cycle({.previous = 0,  // kept in previous_
                                     .date_and_flags = date_and_flags,
                                     .first_record = place.first_record,
                                     .first_word = place.first_word,
                                     .length = place.length,
                                     .continuation_record = place.continuation_record,
                                     .cycle = cycle,
                                     .id = id},
                                    layout_.format_version);
  for (uint32_t i = 0; i < cycle_words(); ++i) tail_word(c + i) = w[i];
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
      w = with_previous(w, previous, layout_.format_version);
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
  const uint32_t key = (key_entry - h(kDirLk)) / kKeyEntryWords;
  const uint32_t p = to_index(newest_[key]);
  const uint32_t deleted = cycle_at(p);
  const ObjectPlace place = cycle_place(deleted);
  const uint32_t cw = cycle_words();
  newest_[key] = 0;
  // RZ marks the deleted cycle with the pieces of its object: the record
  // and length of the part in the first record, and of the rest.
  const uint32_t first_part = std::min(place.length, kPastRecordEnd - place.first_word);
  const bool continued = place.continuation_record != 0;
  const auto traces =
      encode_deleted_cycle(place.first_record, continued ? place.continuation_record : 0,
                           first_part, continued ? place.length - first_part : 0);
  for (uint32_t i = 0; i < traces.size(); ++i) tail_word(p + i) = traces[i];
  previous_[deleted] = 0;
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
  static_assert(kKeyEntryWords == 3);
  const uint32_t lf = h(kDirLf);
  const uint32_t at = keys_start() + kKeyEntryWords * key;
  std::array<uint32_t, kKeyEntryWords> freed;  // words LF-1, LF-2, LF-3 after the removal
  if (key + 1 < h(kDirKeyCount)) {
    freed = {tail_word(lf + 2), tail_word(lf + 1), tail_word(lf)};
    block_.erase(block_.begin() + at, block_.begin() + at + kKeyEntryWords);
  } else {
    freed = {block_[at + 2], block_[at + 1], 0};
    block_.resize(at);
  }
  tail_.insert(tail_.end(), freed.begin(), freed.end());
  newest_.erase(newest_.begin() + key);
  h(kDirLf) = lf - kKeyEntryWords;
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
