// Part of the straightforward reference readers (reference_readers.h).
// List-directed ("free format") reading: values separated by blanks, a
// comma or a slash; r*c repeats, r* and empty comma slots are null values;
// a slash ends the read. Each read starts on a new line and skips the rest
// of the line holding its last value.
#pragma once

#include <cstdint>
#include <string>

#include "tests/input/reference/text_file.h"

namespace bdt::test::reference {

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
  Item next_real(float& out) { return next(true, nullptr, &out); }
  void end_read() { file_.skip_line(); }

  // The text of the last value read and the line it started on.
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
  std::string repeated_;  // the c of r*c; empty for r* nulls
  std::string token_;
  long item_line_ = 0;
};

}  // namespace bdt::test::reference
