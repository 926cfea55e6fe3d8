#include "input/fixed_columns.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "input/byte_masks.h"
#include "input/number_text.h"
#include "input/short_number.h"

namespace bdt {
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
constexpr FixedField kNodeFields[] = {
    real_field(2, 12, 5), real_field(15, 12, 5), int_field(28, 12),
    int_field(41, 12),    int_field(54, 12),     real_field(67, 12, 5),
};

// The reading below relies on these bounds: a field fits one 16-byte
// window and the layout the padded line.
constexpr bool within_bounds(std::span<const FixedField> fields) {
  for (const FixedField& f : fields)
    if (f.width > kMaxFieldWidth || f.first_column + f.width - 1 > kMaxLastColumn) return false;
  return true;
}
static_assert(kMaxFieldWidth < kMaskBytes);
static_assert(within_bounds(kHeaderFields) && within_bounds(kWeightsFields) &&
              within_bounds(kNodeFields));

}  // namespace

const FixedLayout header_layout{"(2(1X,F10.2),7(1X,I10),4(1X,F10.5))", kHeaderFields};
const FixedLayout weights_layout{"(10(1X,E12.5))", kWeightsFields};
const FixedLayout node_layout{"(2(1X,E12.5),3(1X,I12),(1X,E12.5))", kNodeFields};

namespace {

// The field's text without its blanks, read by the exact path; false when
// it is no number of the field's kind.
bool read_compacted(std::string_view columns, const FixedField& field, FieldValue& value) {
  char compact[kMaxFieldWidth];
  size_t length = 0;
  for (const char c : columns) {
    compact[length] = c;
    length += c != ' ';
  }
  if (length == 0) return true;  // an all-blank field is zero
  const std::string_view text(compact, length);
  if (field.kind == FieldKind::integer) return parse_int32(text, value.integer);
  return parse_real(text, RealForm{field.implied_decimals, true}, value.real);
}

// The common field, right-aligned without inner blanks, read in place:
// the window's masks find where its text starts. False when the field
// needs the general reading.
bool read_in_place(const char* columns, const FixedField& field, FieldValue& value) {
  const ByteWindow window(columns);
  const uint32_t in_field = (1u << field.width) - 1;
  const uint32_t blanks = window.equal_to(' ') & in_field;
  if (blanks == in_field) return true;  // zero
  const int start = std::countr_zero(~blanks);
  if ((blanks >> start) != 0) return false;  // a blank inside
  const char* text = columns + start;
  const int length = field.width - start;
  const uint32_t digits = window.digits() >> start;
  if (field.kind == FieldKind::real)
    return convert_short_token(text, length, {digits, window.equal_to('.') >> start},
                               field.implied_decimals, value.real);
  const int sign = text[0] == '-' || text[0] == '+';
  const int count = length - sign;
  constexpr int kMaxIntegerDigits = 10;
  if (count < 1 || count > kMaxIntegerDigits || (digits >> sign) != (1u << count) - 1) return false;
  int64_t magnitude = 0;
  for (int i = sign; i < length; ++i) magnitude = magnitude * 10 + (text[i] - '0');
  const int64_t signed_value = text[0] == '-' ? -magnitude : magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
  value.integer = static_cast<int32_t>(signed_value);
  return true;
}

}  // namespace

BDT_SCAN_TARGETS std::optional<FieldError> read_fixed_fields(std::string_view line,
                                                             const FixedLayout& layout, int count,
                                                             FieldValue* values) {
  // The columns the layout reads, a short line padded with blanks, then a
  // byte that ends any number and room for the in-place reading's loads.
  constexpr int kPaddedColumns = kMaxLastColumn + 32;
  char padded[kPaddedColumns];
  const size_t last = static_cast<size_t>(layout.last_column());
  const size_t kept = line.size() < last ? line.size() : last;
  std::memcpy(padded, line.data(), kept);
  std::memset(padded + kept, ' ', last - kept);
  std::memset(padded + last, '\0', sizeof padded - last);

  for (int f = 0; f < count; ++f) {
    const FixedField& field = layout.fields[static_cast<size_t>(f)];
    const size_t first = static_cast<size_t>(field.first_column - 1);
    FieldValue& value = values[f];
    value.integer = 0;  // also real 0.0
    if (read_in_place(padded + first, field, value)) continue;
    const std::string_view columns = first < line.size()
                                         ? line.substr(first, static_cast<size_t>(field.width))
                                         : std::string_view{};
    value.integer = 0;
    if (!read_compacted(columns, field, value))
      return FieldError{f + 1, field.first_column, field.first_column + field.width - 1,
                        std::string(columns), field.kind};
  }
  return std::nullopt;
}

}  // namespace bdt
