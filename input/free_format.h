// List-directed ("free format") reading: values separated by blanks, a
// comma or a slash; r*c repeats, r* and empty comma slots are null values;
// a slash ends the read. Each read starts on a new line and skips the rest
// of the line holding its last value.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "input/byte_masks.h"
#include "input/short_number.h"
#include "input/text_file.h"

namespace bdt {

// The bytes that end an item: the blanks (a line end counts as one; tabs
// and carriage returns too, as files edited on other systems carry them),
// the comma and the slash.
inline constexpr char kItemEnds[] = {' ', '\n', '\t', '\r', ',', '/'};
inline constexpr int kBlankCount = 4;  // the first four

enum class ItemByte : unsigned char { other, blank, comma, slash };
struct ItemBytes {
  ItemByte kind[256];
  ItemByte operator[](char c) const { return kind[static_cast<unsigned char>(c)]; }
};
inline constexpr ItemBytes kItemBytes = [] {
  ItemBytes table{};
  for (int i = 0; i < kBlankCount; ++i)
    table.kind[static_cast<unsigned char>(kItemEnds[i])] = ItemByte::blank;
  table.kind[static_cast<unsigned char>(',')] = ItemByte::comma;
  table.kind[static_cast<unsigned char>('/')] = ItemByte::slash;
  return table;
}();

class FreeFormatReader {
 public:
  enum class Item {
    value,        // the output argument holds it
    null,         // the entry keeps its value
    slash,        // the read is complete; the remaining entries keep theirs
    end_of_file,  // or a read error: check TextFile::failed()
    bad,          // not a number of the kind asked for: see bad_text()
  };

  explicit FreeFormatReader(TextFile& file) : file_(file) {}

  void begin_read();
  Item next_integer(int32_t& out) { return next(false, &out, nullptr); }
  Item next_real(float& out) {
    // The common item, scanned in place: blanks, perhaps the comma after
    // the last value, then a short number ending at a separator within 16
    // bytes. Anything else, the end of the block in memory included, goes
    // the general way.
    if (!slash_seen_ && repeats_left_ == 0) {
      const char* p = file_.cursor();
      while (kItemBytes[*p] == ItemByte::blank) ++p;
      if (*p == ',' && expect_separator_) {
        expect_separator_ = false;
        ++p;
        while (kItemBytes[*p] == ItemByte::blank) ++p;
      }
      float value;
      const ByteWindow window(p);
      const uint32_t ends = window.equal_to(kItemEnds);
      const int length = std::countr_zero(ends);  // 32 when none of the 16 bytes ends it
      if (length > 0 && length < kMaskBytes &&
          convert_short_token(p, length, {window.digits(), window.equal_to('.')}, 0, value)) {
        file_.advance_to(p + length);
        expect_separator_ = true;
        out = value;
        return Item::value;
      }
      file_.advance_to(p);
    }
    return next(true, nullptr, &out);
  }
  void end_read() { file_.skip_line(); }

  // After Item::bad: the text of the item and the line it started on.
  const std::string& item_text() const { return token_; }
  long item_line() const { return item_line_; }

 private:
  // Longer than any number needs; a longer run of characters is refused
  // rather than collected without limit.
  static constexpr size_t kMaxToken = 4096;


  Item next(bool real, int32_t* integer_out, float* real_out);
  Item convert(const std::string& text, bool real, int32_t* integer_out, float* real_out);

  TextFile& file_;
  bool expect_separator_ = false;  // a value was read and its comma not yet seen
  bool slash_seen_ = false;
  int64_t repeats_left_ = 0;
  std::string repeated_;           // the c of r*c; empty for r* nulls
  std::string token_;
  long item_line_ = 0;
};

}  // namespace bdt
