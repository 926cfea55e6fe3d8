/*
 * Turns one line of a fixed-column record into numbers, guided by a table that gives the kind and
 * columns of each field. Three tables describe the records, and each is paired with its format
 * text in a FixedLayout. read_fixed_fields walks the chosen table, cuts out the columns, squeezes
 * out the blanks and hands the rest to the exact parsers. It stops at the first field that does
 * not convert, and the values before that one are already stored.
 */
#include "tests/input/reference/fixed_columns.h"

#include "input/number_text.h"

namespace bdt::test::reference {
namespace {

constexpr FixedField real_field(int first_column, int width, int decimals) {
  return {FieldKind::real, first_column, width, decimals};
}
constexpr FixedField int_field(int first_column, int width) {
  return {FieldKind::integer, first_column, width, 0};
}

// Field j of a layout of w-wide fields starts at column (w + 1)(j - 1) + 2.
constexpr FixedField kHeaderFields[] = {
    real_field(2, 10, 2),   real_field(13, 10, 2),  int_field(24, 10),      int_field(35, 10),
    int_field(46, 10),      int_field(57, 10),      int_field(68, 10),      int_field(79, 10),
    int_field(90, 10),      real_field(101, 10, 5), real_field(112, 10, 5), real_field(123, 10, 5),
    real_field(134, 10, 5),
};
constexpr FixedField kWeightsFields[] = {
    real_field(2, 12, 5),   real_field(15, 12, 5),  real_field(28, 12, 5), real_field(41, 12, 5),
    real_field(54, 12, 5),  real_field(67, 12, 5),  real_field(80, 12, 5), real_field(93, 12, 5),
    real_field(106, 12, 5), real_field(119, 12, 5),
};
// All six fields are 12 wide, so the formula holds across the mix of kinds: field 6 starts at 13 *
// 5 + 2 = 67.
constexpr FixedField kNodeFields[] = {
    real_field(2, 12, 5), real_field(15, 12, 5), int_field(28, 12),
    int_field(41, 12),    int_field(54, 12),     real_field(67, 12, 5),
};

}  // namespace

const FixedLayout header_layout{"(2(1X,F10.2),7(1X,I10),4(1X,F10.5))", kHeaderFields};
const FixedLayout weights_layout{"(10(1X,E12.5))", kWeightsFields};
const FixedLayout node_layout{"(2(1X,E12.5),3(1X,I12),(1X,E12.5))", kNodeFields};

// The caller keeps count within both layout.fields and the values array; neither bound is tested
// here.
std::optional<FieldError> read_fixed_fields(std::string_view line, const FixedLayout& layout,
                                            int count, FieldValue* values) {
  std::string compact;
  for (int f = 0; f < count; ++f) {
    const FixedField& field = layout.fields[static_cast<size_t>(f)];
    const size_t first = static_cast<size_t>(field.first_column - 1);
    // substr throws when the start lies beyond the end, hence the test. A field cut short keeps
    // what is there: columns 15-26 of a 20-character line give 6 characters.
    const std::string_view columns = first < line.size()
                                         ? line.substr(first, static_cast<size_t>(field.width))
                                         : std::string_view{};
    compact.clear();
    for (char c : columns)
      if (c != ' ') compact.push_back(c);

    bool ok;
    if (field.kind == FieldKind::integer) {
      // This zero is the result for a blank field, because the parser is then not called.
      values[f].integer = 0;
      ok = compact.empty() || parse_int32_exact(compact, values[f].integer);
    } else {
      values[f].real = 0.0f;
      ok = compact.empty() ||
           parse_real_exact(compact, RealForm{field.implied_decimals, true}, values[f].real);
    }
    if (!ok)
      return FieldError{f + 1, field.first_column, field.first_column + field.width - 1,
                        std::string(columns), field.kind};
  }
  return std::nullopt;
}

}  // namespace bdt::test::reference
