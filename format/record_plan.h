// How RZ hands out the records of an ntuple file, and from that whether a
// whole run of rows fits a layout's quota before the file is opened.
//
// Records are handed out in increasing order from one free range that
// starts after the initial directory. Before every object the directory is
// extended by one record if its free words (NFREE) have fallen below the
// layout's threshold; then the object takes the rest of the current data
// record and as many new records as it needs. No record above the layout's
// highest record is ever handed out: an object that would need one cannot
// be written, and a file whose run gets there is incomplete.
#pragma once

#include <cstdint>
#include <span>

#include "format/file_format.h"
#include "format/ntuple_schema.h"
#include "format/rz_layout.h"

namespace bdt::format {

// Where one cycle's object lies in the file.
struct ObjectPlace {
  uint32_t first_record = 0;         // IR1
  uint32_t first_word = 0;           // IP1, 1..1024
  uint32_t continuation_record = 0;  // IR2, 0 when the object fits its first record
  uint32_t length = 0;               // N words
};

// What the directory header words 18..20 say about the data record being filled.
struct CurrentRecord {
  uint32_t buffer_record = 0;  // word 18: record held in the output buffer
  uint32_t record = 0;         // word 19: current data record, 0 = none
  uint32_t next_word = 2;      // word 20: next free word in it, 1..1025
};

// The record work of writing one object as a new cycle, in the order it
// is done: a directory extension, for a key rewritten in a format 0
// directory beyond 64K words the deletion of the key's only cycle (and then
// a second extension check), the object's records.
struct ObjectSteps {
  uint32_t extension_record = 0;   // record taken by the extension, 0 for none
  bool deletes_old_cycle = false;  // the key is deleted and made anew
  uint32_t second_extension_record = 0;
  ObjectPlace place;
  uint32_t first_new_record = 0;  // records handed out to the object
  uint32_t new_records = 0;
};

class RecordAllocator {
 public:
  explicit RecordAllocator(const Layout& layout);

  const Layout& layout() const { return layout_; }
  // Records the file has so far (the highest one handed out).
  uint32_t records() const { return next_free_record_ - 1; }
  uint32_t extensions() const { return extensions_; }
  uint32_t free_directory_words() const { return free_words_; }
  // LE: the directory's last word.
  uint32_t directory_end() const {
    return kRecordWords * (layout_.initial_dir_records + extensions_);
  }
  const CurrentRecord& current() const { return current_; }

  // Whether an object of `length` words fits within the layout's highest
  // record, counting the directory extension that may come before it.
  bool has_room_for(uint32_t length) const;

  // Writes an object of `length` words as a new cycle of a key that exists
  // already or not. has_room_for() must have said yes.
  ObjectSteps write_object(uint32_t length, bool key_exists);

 private:
  bool extension_due() const { return free_words_ < layout_.extension_threshold; }
  uint32_t extend_if_due();
  uint32_t records_for(uint32_t length) const;

  Layout layout_;
  uint32_t next_free_record_;
  uint32_t extensions_ = 0;
  uint32_t free_words_;  // NFREE = LC - LF - 1
  CurrentRecord current_;
};

// The objects HBOOK writes for an ntuple, lengths in words.
struct NtupleObjects {
  uint32_t rows_per_buffer;  // rows a full buffer (HCON) holds
  uint32_t buffer;           // key (ID, n): the n-th full buffer, written when it overflows
  uint32_t first_header;     // key (ID, 0), cycle 1: HIDN alone, right after buffer 1
  uint32_t full_header;      // key (ID, 0), last cycle, at HROUT: HLIM, HCON, HIDN
};

// Bank material starts after an object's header and its memory table.
inline constexpr uint32_t kOneRangeMaterial = kObjectHeaderWords + kOneRangeTable;
inline constexpr uint32_t kNoTableMaterial = kObjectHeaderWords + kNoTable;

// The objects of an ntuple of `columns` columns: a buffer is one bank, HCON;
// the first header HIDN alone; the full header the banks HLIM (a range pair
// per column), HCON and HIDN with its links.
constexpr NtupleObjects ntuple_objects(uint32_t columns) {
  const uint32_t buffer = buffer_words(columns);
  const uint32_t hidn_image = kBankFixedWords + kHidnLinks + hidn_words(columns);
  return {
      buffer / columns, kOneRangeMaterial + kBankFixedWords + buffer, kNoTableMaterial + hidn_image,
      kOneRangeMaterial + kBankFixedWords + 2 * columns + kBankFixedWords + buffer + hidn_image};
}

// The objects of the file's two ntuples, in booking order (kNtuples).
inline constexpr NtupleObjects kNtupleObjects[2] = {ntuple_objects(kNtuples[0].columns()),
                                                    ntuple_objects(kNtuples[1].columns())};

// Consecutive rows (HFN calls) of one ntuple: 0 is ntuple 10, 1 ntuple 12.
struct RowRun {
  int ntuple = 0;
  uint64_t rows = 0;
};

struct FilePlan {
  bool fits = true;      // every object of the run, HROUT's headers included, fits the quota
  uint32_t records = 0;  // records of the finished file, or handed out before the first refusal
  // When it does not fit: the call whose object is the first the quota
  // refuses, as the ntuple and its row being appended (1-based), or row 0
  // for the final header HROUT writes.
  int refused_ntuple = -1;
  uint64_t refused_row = 0;
};

// Plans the file of a run that appends `runs` in order and then saves
// both ntuples (HROUT) and closes the file.
FilePlan plan_file(const Layout& layout, std::span<const RowRun> runs);

}  // namespace bdt::format
