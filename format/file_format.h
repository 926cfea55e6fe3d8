// The HBOOK ntuple file (ZEBRA RZ, exchange mode) as this project writes
// and reads it: every word offset, flag, bank name and fixed value, named
// once. The writer (hbook/), the reader (tools/ntpread/) and the tests use
// these names; docs/file-format.md tells the whole story in prose.
//
// All word numbers are 1-based, as RZ and HBOOK count them.
//
// RECORDS
//   A file is a sequence of records of 1024 words (4096 bytes), numbered
//   from 1; words are big-endian (big_endian.h). Record 1 is all zeros
//   (the "lock record"); the top directory starts in record 2; data
//   records follow the initial directory records.
//
// THE TOP DIRECTORY: one array of 1024*NRD words held in records listed
// in the array itself (chunk j in the record at word LD+j).
//
//   word   name        content
//   -----  ----------  --------------------------------------------------
//   1-4    name        "RWN" and three blank words, RZ 6-bit text
//   7-8    password    blank Hollerith
//   9      modes       bits 0-4 name length, 5-9 password length,
//                      bit 11 exchange mode (always set)
//   10     created     date word of HROPEN
//   11     modified    date word of the last save (HREND)
//   12     quota       records the file may grow to (highest usable:
//                      quota - 3)
//   13     used        records in use, = highest record - 1
//   14-15  words       words written: remainder below 10^6, millions
//   16     version     directory format: 0 default, 1 extended
//   18     buffer      record held in the output buffer (0 = none)
//   19     current     data record being filled (0 = none)
//   20     next word   next free word of that record, 1..1025
//   22     NFREE       free words, LC - LF - 1
//   24     LD          38: where NRD and the record list are
//   25     LB          block B: bitmap length, record length, date, bitmap
//   26     LS          subdirectories (none: LS = LK)
//   27     LK          first key entry
//   28     LF          first free word after the keys
//   29     LC          newest (lowest) cycle entry
//   30     LE          last word of the array, = 1024 * NRD
//   31     keys        number of keys
//   32     key words   2 (HBOOK ID, number)
//   33     key types   3 bits a key; 2 = integer
//   34-37  key tags    "HBOOK-ID", "VARIABLE", RZ 6-bit text
//   LD     NRD         directory records; LD+1..LD+NRD their numbers
//   LB     NWREC       bitmap words; LB+1 record length; LB+2 created;
//                      LB+3.. bitmap: record r is bit (r-1)%32 of word
//                      LB+2+ceil(r/32)
//
// KEY ENTRIES (3 words, from LK up, in creation order)
//   +0 directory word of the key's newest cycle entry (0: key deleted)
//   +1 HBOOK ID;  +2 0 for an ntuple header, n for its n-th row buffer
//
// CYCLE ENTRIES (from LE down, newest at LC)
//   word  format 0 (4 words)                format 1 (7 words)
//   ----  --------------------------------  ---------------------------
//   w0    IR2 << 16 | previous cycle        previous cycle
//   w1    date << 8 | flags                 date << 8 | flags
//   w2    IR1 << 16 | IP1                   IR1
//   w3    cycle << 20 | length N            cycle << 20 | IP1
//   w4                                      length N
//   w5                                      IR2
//   w6                                      HBOOK ID (key word +1)
//   IR1/IP1: first record and word of the object; IR2: its continuation
//   record (0 if it fits the first one); flag 8 = hidden key.
//
// OBJECTS: 3 words (table length, bank words, entry bank address), a
// memory table, then bank images, each:
//   0           descriptor << 16 | NL + 12
//   1..NL       links -NL..-1
//   NL+1..NL+3  next, up, origin links
//   NL+4, NL+5  numeric ID, Hollerith ID ("HIDN", "HCON", "HLIM")
//   NL+6..NL+8  NL, NS, ND
//   NL+9        status
//   NL+10..     ND data words
//
// HIDN DATA WORDS (the ntuple header bank)
//   1 status (bit 3: ntuple)  2 NDIM  3 NOENT  4 NWP  5 buffer key ID
//   6 NRZB  7 IFIRST  8 NWTITL  9 ITIT1  10 ITAG1  11 NCHRZ
//   12-31 RZ directory "//RWN"  32.. tags (2 words each), then the title
#pragma once

#include <cstdint>

namespace bdt::format {

// ---- Records -------------------------------------------------------------
inline constexpr uint32_t kRecordWords = 1024;
inline constexpr uint32_t kRecordBytes = 4 * kRecordWords;
inline constexpr uint32_t kLockRecord = 1;
inline constexpr uint32_t kFirstDirectoryRecord = 2;
// Word after the last one of a record: "the record is full".
inline constexpr uint32_t kPastRecordEnd = kRecordWords + 1;

// ---- Directory header words ---------------------------------------------
inline constexpr uint32_t kDirName = 1;  // 4 words
inline constexpr uint32_t kDirNameWords = 4;
inline constexpr uint32_t kDirPassword = 7;  // 2 words
inline constexpr uint32_t kDirModes = 9;
inline constexpr uint32_t kDirCreated = 10;
inline constexpr uint32_t kDirModified = 11;
inline constexpr uint32_t kDirQuota = 12;
inline constexpr uint32_t kDirRecordsUsed = 13;
inline constexpr uint32_t kDirWordsUsed = 14;
inline constexpr uint32_t kDirWordsUsedMillions = 15;
inline constexpr uint32_t kDirFormatVersion = 16;
inline constexpr uint32_t kDirBufferRecord = 18;
inline constexpr uint32_t kDirCurrentRecord = 19;
inline constexpr uint32_t kDirNextWord = 20;
inline constexpr uint32_t kDirFreeWords = 22;  // NFREE
inline constexpr uint32_t kDirLd = 24;
inline constexpr uint32_t kDirLb = 25;
inline constexpr uint32_t kDirLs = 26;
inline constexpr uint32_t kDirLk = 27;
inline constexpr uint32_t kDirLf = 28;
inline constexpr uint32_t kDirLc = 29;
inline constexpr uint32_t kDirLe = 30;
inline constexpr uint32_t kDirKeyCount = 31;
inline constexpr uint32_t kDirWordsPerKey = 32;
inline constexpr uint32_t kDirKeyTypes = 33;
inline constexpr uint32_t kDirKeyTags = 34;  // 4 words
inline constexpr uint32_t kDirHeaderWords = 37;
// NRD, the number of directory records, and the value of LD: the list of
// their record numbers follows it.
inline constexpr uint32_t kDirNrd = 38;

// Block B, relative to LB.
inline constexpr uint32_t kBlockBitmapWords = 0;   // NWREC
inline constexpr uint32_t kBlockRecordLength = 1;  // in words
inline constexpr uint32_t kBlockCreated = 2;       // same date as word 10
inline constexpr uint32_t kBlockBitmap = 3;        // first bitmap word
inline constexpr uint32_t kBlockFixedWords = 3;

// Bitmap word (0-based, from the first) and bit of record r.
constexpr uint32_t bitmap_word_of(uint32_t record) { return (record - 1) / 32; }
constexpr uint32_t bitmap_bit_of(uint32_t record) { return 1u << ((record - 1) % 32); }

// ---- Fixed directory values ----------------------------------------------
// "RWN" in RZ 6-bit text (R=18, W=23, N=14, first character in bits 0-5, a
// trailing blank in positions 2-4 is code 0), then three words of blanks
// (code 45 in position 1).
inline constexpr uint32_t kTopDirectoryName[kDirNameWords] = {0x0000E5D2, 0x0000002D, 0x0000002D,
                                                              0x0000002D};
// "HBOOK-ID", "VARIABLE" in RZ 6-bit text, 4 characters a word.
inline constexpr uint32_t kKeyTags[4] = {0x003CF088, 0x0010998B, 0x00252056, 0x0014C081};
inline constexpr uint32_t kBlankWord = 0x20202020;  // Hollerith "    "
inline constexpr uint32_t kExchangeModeBit = 0x800;
// Word 9: name length 3, no password, exchange mode.
inline constexpr uint32_t kTopDirectoryModes = kExchangeModeBit | 3;
inline constexpr uint32_t kWordsPerKey = 2;
inline constexpr uint32_t kKeyTypesBothInteger = 0x12;

// ---- Quota and format versions -------------------------------------------
inline constexpr uint32_t kDefaultQuota = 32000;  // HROPEN option "N"
inline constexpr uint32_t kSmallestQuota = 100;   // option "Q" raises less to this
inline constexpr uint32_t kLargestQuotaFormat0 = 65000;
// RZ hands out no record above quota - 3.
inline constexpr uint32_t kQuotaReserve = 3;
inline constexpr uint32_t kFormatDefault = 0;
inline constexpr uint32_t kFormatExtended = 1;
// Format 0 keeps cycle pointers in 16 bits: a header rewritten in a longer
// directory has its old cycle deleted instead of chained.
inline constexpr uint32_t kSixteenBitDirectoryEnd = 65536;

// ---- Key and cycle entries -------------------------------------------------
inline constexpr uint32_t kKeyEntryWords = 3;
inline constexpr uint32_t kKeyNewestCycle = 0;  // offsets in a key entry
inline constexpr uint32_t kKeyId = 1;
inline constexpr uint32_t kKeyNumber = 2;

inline constexpr uint32_t kCycleWordsFormat0 = 4;
inline constexpr uint32_t kCycleWordsFormat1 = 7;
constexpr uint32_t cycle_words(uint32_t format_version) {
  return format_version == kFormatExtended ? kCycleWordsFormat1 : kCycleWordsFormat0;
}
// The directory is extended by one record before an object is written
// when fewer free words than this are left (two key words, one cycle
// entry and a margin).
constexpr uint32_t extension_threshold(uint32_t format_version) {
  return 2 + 4 * cycle_words(format_version) + 1;
}

// Low byte of a cycle's date word: flags. Bit 3 marks a hidden key, as
// HBOOK writes every ntuple buffer; bits 0-2 = 0 mean a bank structure.
inline constexpr uint32_t kCycleFlagsMask = 0xFF;
inline constexpr uint32_t kHiddenKeyFlag = 8;
inline constexpr uint32_t kDateShift = 8;
inline constexpr uint32_t kDateMask = 0xFFFFFF;  // 24 bits, minute count mod 2^24
// Field widths: cycle number above bit 20, lengths and extended first
// words below it, format 0 record and word numbers in half words.
inline constexpr uint32_t kCycleNumberShift = 20;
inline constexpr uint32_t kLowTwentyBits = 0xFFFFF;
inline constexpr uint32_t kHalfWordShift = 16;
inline constexpr uint32_t kLowHalfWord = 0xFFFF;
// Word 0 of a cycle entry deleted from a directory beyond 65,536 words.
inline constexpr uint32_t kDeletedCycleMark = 0xFFFFFFFF;

// ---- Objects and bank images -----------------------------------------------
inline constexpr uint32_t kObjectHeaderWords = 3;   // table length, bank words, entry
inline constexpr uint32_t kOneRangeTable = 2;       // one (first, last+1) address pair
inline constexpr uint32_t kNoTable = 0;             // a single bank
inline constexpr uint32_t kBankLinkCountBias = 12;  // word 0 low half = NL + 12
inline constexpr uint32_t kBankFixedWords = 10;     // word 0 .. status, links aside
// Offsets from the bank's last link word (image word NL).
inline constexpr uint32_t kBankNext = 1;
inline constexpr uint32_t kBankUp = 2;
inline constexpr uint32_t kBankOrigin = 3;
inline constexpr uint32_t kBankNumericId = 4;
inline constexpr uint32_t kBankName = 5;
inline constexpr uint32_t kBankLinks = 6;
inline constexpr uint32_t kBankStructuralLinks = 7;
inline constexpr uint32_t kBankDataWords = 8;
inline constexpr uint32_t kBankStatus = 9;
inline constexpr uint32_t kBankData = 10;

// I/O descriptors (bits 16-31 of a bank's word 0): every data word a
// float; or 11 integers, then Hollerith to the end of the bank.
inline constexpr uint32_t kDescriptorShift = 16;
inline constexpr uint32_t kAllFloats = 0x0003;
inline constexpr uint32_t kElevenIntegersThenText = 0x05A5;

// Four characters as one Hollerith word, the first in the high byte.
constexpr uint32_t hollerith(const char (&s)[5]) {
  return uint32_t{static_cast<uint8_t>(s[0])} << 24 | uint32_t{static_cast<uint8_t>(s[1])} << 16 |
         uint32_t{static_cast<uint8_t>(s[2])} << 8 | uint32_t{static_cast<uint8_t>(s[3])};
}
inline constexpr uint32_t kHidn = hollerith("HIDN");  // ntuple header bank
inline constexpr uint32_t kHcon = hollerith("HCON");  // row buffer bank
inline constexpr uint32_t kHlim = hollerith("HLIM");  // column ranges bank
inline constexpr uint32_t kHconNumericId = 1;
inline constexpr uint32_t kHlimNumericId = 2;

// ---- HIDN: the ntuple header bank ------------------------------------------
inline constexpr uint32_t kHidnLinks = 3;               // HCON, HLIM, HCON
inline constexpr uint32_t kRowWiseStructuralLinks = 2;  // NS of a row-wise ntuple
// Data words.
inline constexpr uint32_t kHidnStatus = 1;
inline constexpr uint32_t kHidnColumns = 2;         // NDIM
inline constexpr uint32_t kHidnEntries = 3;         // NOENT
inline constexpr uint32_t kHidnBufferWords = 4;     // NWP
inline constexpr uint32_t kHidnBufferKeyId = 5;     // ID of the buffer keys
inline constexpr uint32_t kHidnBuffersOnDisk = 6;   // NRZB
inline constexpr uint32_t kHidnNextWord = 7;        // IFIRST, next free buffer word
inline constexpr uint32_t kHidnTitleWords = 8;      // NWTITL
inline constexpr uint32_t kHidnTitleFirst = 9;      // ITIT1
inline constexpr uint32_t kHidnTagsFirst = 10;      // ITAG1
inline constexpr uint32_t kHidnDirNameLength = 11;  // NCHRZ
inline constexpr uint32_t kHidnFixedWords = 11;     // the integer words above
inline constexpr uint32_t kHidnDirName = 12;        // 20 words, "//RWN" blank padded
inline constexpr uint32_t kHidnDirNameWords = 20;
inline constexpr uint32_t kHidnFirstTag = 32;  // 2 words (8 characters) a column
inline constexpr uint32_t kTagWords = 2;
inline constexpr uint32_t kNtupleStatusBit = 8;  // word 1, bit 3

// NWP, the words of a row buffer (HCON) of an ntuple of `columns` columns:
// at least 1024 and ten rows, rounded down to whole rows.
constexpr uint32_t buffer_words(uint32_t columns) {
  const uint32_t at_least = 10 * columns > kRecordWords ? 10 * columns : kRecordWords;
  return at_least / columns * columns;
}

// HLIM pairs start "empty": 1.0E31 and -1.0E31.
inline constexpr uint32_t kRangeStartBits = 0x72FC6F7C;

}  // namespace bdt::format
