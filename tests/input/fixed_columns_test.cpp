/*
 * Checks the fixed-column reader against the header, weights and node layouts. Lines are written
 * out literally or built with place, which sets one field at a time and leaves the others blank.
 * The reader returns an empty result on success, so tests assert false for a good line and true
 * for a refused one. Fields count from 1 in errors but from 0 in the value array.
 */
#include "input/fixed_columns.h"

#include <gtest/gtest.h>

#include <string>

namespace bdt {
namespace {

// Puts `text` right-aligned into the columns of field `field` (1-based).
std::string place(std::string line, const FixedLayout& layout, int field, const std::string& text) {
  const FixedField& f = layout.fields[static_cast<size_t>(field - 1)];
  // Counted from 0, this is the position just past the field: field 3 of node_layout covers
  // columns 28 to 39, so end is 39 and "12" goes to positions 37 and 38. Text wider than the field
  // would run over the columns before it.
  const size_t end = static_cast<size_t>(f.first_column - 1 + f.width);
  if (line.size() < end) line.resize(end, ' ');
  line.replace(end - text.size(), text.size(), text);
  return line;
}

TEST(FixedColumns, LayoutsMatchTheirLiterals) {
  // Every field is preceded by one skipped column.
  struct Case {
    const FixedLayout& layout;
    size_t fields;
    int last_column;
  };
  for (const Case& c :
       {Case{header_layout, 13, 143}, Case{weights_layout, 10, 130}, Case{node_layout, 6, 78}}) {
    ASSERT_EQ(c.layout.fields.size(), c.fields) << c.layout.literal;
    int column = 0;  // last column of the previous field
    for (const FixedField& f : c.layout.fields) {
      EXPECT_EQ(f.first_column, column + 2) << c.layout.literal;
      column = f.first_column + f.width - 1;
    }
    EXPECT_EQ(c.layout.last_column(), c.last_column) << c.layout.literal;
  }
}

TEST(FixedColumns, NodeLineFromTheFileLayout) {
  const std::string line =
      "  0.75000E+00  0.25000E+00            3            2           17  0.15000E+01";
  FieldValue v[6];
  ASSERT_FALSE(read_fixed_fields(line, node_layout, 6, v));
  EXPECT_EQ(v[0].real, 0.75f);
  EXPECT_EQ(v[1].real, 0.25f);
  EXPECT_EQ(v[2].integer, 3);
  EXPECT_EQ(v[3].integer, 2);
  EXPECT_EQ(v[4].integer, 17);
  EXPECT_EQ(v[5].real, 1.5f);
}

TEST(FixedColumns, BlanksSkippedColumnsAndShortLines) {
  struct Case {
    const char* what;
    std::string line;
    int32_t next_ge;
    float cut_value;
  };
  const std::string base = place(place("", node_layout, 3, "12"), node_layout, 6, "1.5");
  std::string skipped = base;
  skipped[0] = '-';   // column 1
  skipped[26] = 'x';  // column 27, before field 3
  std::string tail = base + "  trailing text is never read 1.2.3";
  // Blanks inside or after the digits do not count as zeros, so "1 2" and a left-aligned "12" both
  // give 12. The cut line has its 1 in column 36, inside field 3, and still gives 1. Blank or
  // absent fields read as 0.
  for (const Case& c : {
           Case{"right-aligned", base, 12, 1.5f},
           Case{"embedded blank", place("", node_layout, 3, "1 2"), 12, 0.0f},
           Case{"left-aligned", place("", node_layout, 3, "12          "), 12, 0.0f},
           Case{"skipped columns hold anything", skipped, 12, 1.5f},
           Case{"text after the last field", tail, 12, 1.5f},
           Case{"line ends inside field 3", std::string(35, ' ') + "1", 1, 0.0f},
           Case{"empty line", "", 0, 0.0f},
       }) {
    FieldValue v[6];
    ASSERT_FALSE(read_fixed_fields(c.line, node_layout, 6, v)) << c.what;
    EXPECT_EQ(v[2].integer, c.next_ge) << c.what;
    EXPECT_EQ(v[5].real, c.cut_value) << c.what;
  }
}

TEST(FixedColumns, HeaderImpliedDecimalsPerField) {
  // Digits without a point are scaled by the field's own decimals, whereas the point in field 12
  // is taken as written.
  std::string line = place("", header_layout, 1, "1234");
  line = place(line, header_layout, 13, "-1");
  line = place(line, header_layout, 12, "-1.00000");
  FieldValue v[13];
  ASSERT_FALSE(read_fixed_fields(line, header_layout, 13, v));
  EXPECT_EQ(v[0].real, 12.34f);   // two implied decimals
  EXPECT_EQ(v[12].real, -1e-5f);  // five implied decimals
  EXPECT_EQ(v[11].real, -1.0f);
}

TEST(FixedColumns, BadFieldNamesItsColumnsAndText) {
  struct Case {
    int field;
    const char* text;
  };
  // Fields 3 to 5 are integers, so a decimal point is refused there, and 99999999999 does not fit
  // 32 bits. Fields 1 and 6 are reals with a malformed number.
  for (const Case& c : {Case{3, "1.0"}, Case{4, "x"}, Case{1, "0.1X000E+00"}, Case{6, "1.5Q3"},
                        Case{5, "99999999999"}}) {
    const std::string line = place("", node_layout, c.field, c.text);
    FieldValue v[6];
    const auto error = read_fixed_fields(line, node_layout, 6, v);
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->field, c.field);
    EXPECT_EQ(error->first_column, 13 * c.field - 11);
    EXPECT_EQ(error->last_column, 13 * c.field);
    EXPECT_NE(error->text.find(c.text), std::string::npos);
  }
}

TEST(FixedColumns, OnlyTheRequestedFieldsAreRead) {
  // A short last weights line: fields beyond the count are not examined.
  const std::string line = place(place("", weights_layout, 1, "0.5"), weights_layout, 4, "junk");
  FieldValue v[10];
  ASSERT_FALSE(read_fixed_fields(line, weights_layout, 3, v));
  EXPECT_EQ(v[0].real, 0.5f);
  EXPECT_TRUE(read_fixed_fields(line, weights_layout, 4, v));
}

}  // namespace
}  // namespace bdt
