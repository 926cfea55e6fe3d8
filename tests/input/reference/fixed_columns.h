// Part of the straightforward reference readers (reference_readers.h).
// Fixed-column records: every field is preceded by one skipped column and
// taken from exactly its columns. Blanks inside a field are ignored, an
// all-blank field is zero, and a line shorter than its layout reads as if
// padded with blanks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bdt::test::reference {

enum class FieldKind { integer, real };

struct FixedField {
  FieldKind kind;
  int first_column;  // 1-based
  int width;
  int implied_decimals;  // reals only
};

struct FixedLayout {
  const char* literal;  // the layout as written in the classic notation
  std::span<const FixedField> fields;
  int last_column() const { return fields.back().first_column + fields.back().width - 1; }
};

// (2(1X,F10.2),7(1X,I10),4(1X,F10.5)): the model header.
extern const FixedLayout header_layout;
// (10(1X,E12.5)): the tree weights, ten to a line.
extern const FixedLayout weights_layout;
// (2(1X,E12.5),3(1X,I12),(1X,E12.5)): one node record.
extern const FixedLayout node_layout;

union FieldValue {
  float real;
  int32_t integer;
};

struct FieldError {
  int field;  // 1-based position in the layout
  int first_column;
  int last_column;
  std::string text;  // the field's columns as found
  FieldKind kind;
};

// Reads the first `count` fields of `layout` from `line` into `values`.
std::optional<FieldError> read_fixed_fields(std::string_view line, const FixedLayout& layout,
                                            int count, FieldValue* values);

}  // namespace bdt::test::reference
