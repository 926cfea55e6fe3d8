// The entries of an RZ directory, encoded and decoded in one place for the
// writer (hbook/directory) and the reader (tools/ntpread/directory): a key
// entry of 3 words, and a cycle entry, whose words depend on the directory's
// format version.
//
// Cycle entry, format 0 (4 words):
//   w0 = continuation record IR2 << 16 | previous cycle (16 bits)
//   w1 = date << 8 | flags
//   w2 = first record IR1 << 16 | first word IP1
//   w3 = cycle number << 20 | length N (20 bits)
// Format 1 (7 words), full-word fields:
//   w0 = previous cycle, w1 = date << 8 | flags, w2 = IR1,
//   w3 = cycle number << 20 | IP1, w4 = N, w5 = IR2, w6 = key word 1 (ID)
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "format/file_format.h"

namespace bdt::format {

struct CycleEntry {
  uint32_t previous = 0;             // directory word of the key's older cycle, 0 for none
  uint32_t date_and_flags = 0;       // date << kDateShift | flags
  uint32_t first_record = 0;         // IR1
  uint32_t first_word = 0;           // IP1, 1..1024 inside IR1
  uint32_t length = 0;               // N, words
  uint32_t continuation_record = 0;  // IR2, 0 when the object fits in its first record
  uint32_t cycle = 0;                // cycle number, from 1
  uint32_t id = 0;                   // format 1 only: key word 1 (the HBOOK ID)

  friend constexpr bool operator==(const CycleEntry&, const CycleEntry&) = default;
};

// The first cycle_words(version) words are the entry.
using CycleWords = std::array<uint32_t, kCycleWordsFormat1>;

constexpr CycleWords encode_cycle(const CycleEntry& e, uint32_t version) {
  if (version == kFormatExtended) {
    return {e.previous,
            e.date_and_flags,
            e.first_record,
            e.cycle << kCycleNumberShift | e.first_word,
            e.length,
            e.continuation_record,
            e.id};
  }
  return {e.continuation_record << kHalfWordShift | (e.previous & kLowHalfWord), e.date_and_flags,
          e.first_record << kHalfWordShift | e.first_word, e.cycle << kCycleNumberShift | e.length};
}

// `words` holds at least cycle_words(version) words.
constexpr CycleEntry decode_cycle(std::span<const uint32_t> w, uint32_t version) {
  CycleEntry e;
  e.date_and_flags = w[1];
  e.cycle = w[3] >> kCycleNumberShift;
  if (version == kFormatExtended) {
    e.previous = w[0];
    e.first_record = w[2];
    e.first_word = w[3] & kLowTwentyBits;
    e.length = w[4];
    e.continuation_record = w[5];
    e.id = w[6];
  } else {
    e.previous = w[0] & kLowHalfWord;
    e.continuation_record = w[0] >> kHalfWordShift;
    e.first_record = w[2] >> kHalfWordShift;
    e.first_word = w[2] & kLowHalfWord;
    e.length = w[3] & kLowTwentyBits;
  }
  return e;
}

// Word 0 of an encoded entry with its previous-cycle field replaced.
constexpr uint32_t with_previous(uint32_t word0, uint32_t previous, uint32_t version) {
  return version == kFormatExtended ? previous
                                    : (word0 & ~kLowHalfWord) | (previous & kLowHalfWord);
}

// What RZ leaves of a cycle deleted from a format 0 directory beyond 65,536
// words: the mark, the object's first record, its continuation record (0
// for none), and the lengths of its part in the first record and of the rest.
constexpr std::array<uint32_t, kCycleWordsFormat0> encode_deleted_cycle(
    uint32_t first_record, uint32_t continuation_record, uint32_t first_part, uint32_t rest) {
  return {kDeletedCycleMark, first_record, continuation_record,
          rest | first_part << kCycleNumberShift};
}

struct KeyEntry {
  uint32_t newest_cycle = 0;  // directory word of the key's newest cycle entry
  uint32_t id = 0;            // key word 1: the HBOOK ID
  uint32_t number = 0;        // key word 2: 0 for the header, n for the n-th buffer

  friend constexpr bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

constexpr std::array<uint32_t, kKeyEntryWords> encode_key(const KeyEntry& k) {
  std::array<uint32_t, kKeyEntryWords> w{};
  w[kKeyNewestCycle] = k.newest_cycle;
  w[kKeyId] = k.id;
  w[kKeyNumber] = k.number;
  return w;
}

// `words` holds at least kKeyEntryWords words.
constexpr KeyEntry decode_key(std::span<const uint32_t> w) {
  return {w[kKeyNewestCycle], w[kKeyId], w[kKeyNumber]};
}

}  // namespace bdt::format
