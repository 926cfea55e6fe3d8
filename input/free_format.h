// List-directed ("free format") reading: values separated by blanks, a
// comma or a slash; r*c repeats, r* and empty comma slots are null values;
// a slash ends the read. Each read starts on a new line and skips the rest
// of the line holding its last value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "input/number_text.h"
#include "input/text_file.h"
#include "input/token_shapes.h"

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

  explicit FreeFormatReader(TextFile& file)
      : file_(file),
        shapes_(TokenShapes::supported() ? std::make_unique<TokenShapes>() : nullptr) {}

  // Reads lists the way processors without x86-64-v3 do (token_shapes.h is
  // only for those that have it), so that tests can hold the two ways
  // against each other on one machine.
  void use_portable_path() {
    shapes_.reset();
    shaped_calls_ = 0;
  }

  void begin_read();
  Item next_integer(int32_t& out) { return next(false, &out, nullptr); }
  Item next_real(float& out) { return next(true, nullptr, &out); }

  // The next `count` reals, as `count` calls of next_real would read them:
  // values stored, null entries left as they are. Returns how many entries
  // were passed and the item that stopped the reading early (slash,
  // end_of_file or bad, at entry `done`), or Item::value when all were.
  struct Reals {
    int done;
    Item stop;
  };
  Reals read_reals(float* values, int count);

  // Ends the read: skips the rest of the line, and says what it held.
  struct LineRest {
    int64_t values = 0;      // items before the line's end or a slash, and repeats left
    bool line_feed = false;  // the line ended with one, not with the file
    bool carriage_return = false;
  };
  LineRest end_read() {
    if (file_.peek() == '\n' && repeats_left_ == 0) {  // mostly
      file_.get();
      return {0, true, false};
    }
    return skip_rest_of_line();
  }

  // After Item::bad: the text of the item and the line it started on.
  const std::string& item_text() const { return token_; }
  long item_line() const { return item_line_; }

 private:
  // Longer than any number of a program's writing: an item that runs on
  // is read in pieces as it comes (long_item), keeping this much of its
  // text for messages.
  static constexpr size_t kMaxToken = 4096;

  Item next(bool real, int32_t* integer_out, float* real_out);
  int read_shaped_reals(float* values, int first, int count);
  int read_plain_reals(float* values, int first, int count);
  int read_masked_reals(float* values, int first, int count);
  Item convert(const std::string& text, bool real, int32_t* integer_out, float* real_out);
  Item convert(const NumberText& number, bool real, int32_t* integer_out, float* real_out);
  Item long_item(bool real, int32_t* integer_out, float* real_out);
  LineRest skip_rest_of_line();

  TextFile& file_;
  std::unique_ptr<TokenShapes> shapes_;  // null where the processor lacks what it needs
  bool expect_separator_ = false;        // a value was read and its comma not yet seen
  bool slash_seen_ = false;
  // How the token stage has found the tokens lately (free_format.cpp).
  bool mixed_tokens_ = false;   // other tokens among the short plain decimals
  unsigned general_calls_ = 0;  // calls without trying plain decimals, if not 0
  bool dense_plain_ = false;   // the last call's tokens: mostly short plain decimals, single blanks
  unsigned shaped_calls_ = 0;  // calls by the table of shapes, if not 0
  int64_t repeats_left_ = 0;
  std::string repeated_;           // the c of r*c; empty for r* nulls
  bool repeated_is_long_ = false;  // the c is long_repeated_ instead
  NumberText long_repeated_;
  std::string token_;
  long item_line_ = 0;
};

}  // namespace bdt
