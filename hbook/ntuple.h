// One booked row-wise ntuple as HBOOK keeps it in memory: the header bank
// HIDN, the row buffer HCON and the column ranges HLIM.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "format/file_format.h"
#include "format/ntuple_schema.h"

namespace bdt::hbook {

// The fixed shape of an ntuple of this program.
struct NtupleShape {
  int32_t id;
  uint32_t columns;       // NDIM
  uint32_t buffer_words;  // NWP: 1024 words rounded down to whole rows
  uint32_t hidn_words;    // data words of HIDN: 31 fixed, the tags, the title
};

inline constexpr uint32_t kMaxColumns = format::kMaxNtupleColumns;
inline constexpr uint32_t kMaxHidnWords = format::hidn_words(kMaxColumns);

constexpr NtupleShape shape_of(const format::NtupleSchema& s) {
  return {s.id, s.columns(), format::buffer_words(s.columns()), format::hidn_words(s.columns())};
}

// The two ntuples the program books, in booking order; their store
// addresses (store_addresses.h) are those of exactly this pair.
inline constexpr NtupleShape kNtupleShapes[2] = {shape_of(format::kNtuples[0]),
                                                 shape_of(format::kNtuples[1])};

// The data words of HIDN, HCON and HLIM as they go into an object, host order.
struct NtuplePayload {
  const uint32_t* hidn;  // shape.hidn_words
  const uint32_t* hcon;  // shape.buffer_words
  const uint32_t* hlim;  // 2 * shape.columns: min1, max1, min2, max2, ...
};

class Ntuple {
 public:
  // `title` at most 20 characters; `tags` holds `columns` fields of
  // `tag_length` characters (only the first 8 of each are kept).
  Ntuple(const NtupleShape& shape, std::string_view title, const char* tags, size_t tag_length);

  const NtupleShape& shape() const { return shape_; }
  uint32_t entries() const { return entries_; }
  uint32_t buffers_flushed() const { return buffers_flushed_; }

  // The buffer cannot take another row: it must be flushed first.
  bool buffer_full() const { return next_word_ + shape_.columns - 1 > shape_.buffer_words; }

  // After the full buffer has been written: the next row goes to word 1.
  // Words beyond it keep the previous buffer's rows, as HBOOK reuses the bank.
  void count_flush() { ++buffers_flushed_; }
  void restart_buffer() {
    update_ranges();
    next_word_ = 1;
    ranged_word_ = 1;
  }

  // Appends a row (buffer not full). The column ranges catch up later
  // (update_ranges), in row order, which gives the same result as
  // updating them row by row and keeps HFN to a copy.
  template <uint32_t Columns>
  void append(const float* row) {
    std::memcpy(&hcon_[next_word_ - 1], row, Columns * 4);
    ++entries_;
    next_word_ += Columns;
  }

  // The banks' data words with the counters as they stand now.
  NtuplePayload payload();

 private:
  // Folds the rows not yet seen into the column ranges.
  void update_ranges();

  NtupleShape shape_;
  uint32_t entries_ = 0;          // NOENT
  uint32_t buffers_flushed_ = 0;  // NRZB
  uint32_t next_word_ = 1;        // IFIRST
  uint32_t ranged_word_ = 1;      // rows before this word are in min_/max_
  std::array<uint32_t, kMaxHidnWords> hidn_{};
  std::array<uint32_t, format::kRecordWords> hcon_{};
  std::array<float, kMaxColumns> min_{};
  std::array<float, kMaxColumns> max_{};
  std::array<uint32_t, 2 * kMaxColumns> hlim_words_{};
};

}  // namespace bdt::hbook
