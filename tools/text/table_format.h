// The two table formats the tools write: what separates the fields of a line
// and how a text field is written so that the line still splits right.
#pragma once

#include <span>
#include <string>

namespace bdt::text {

enum class TableFormat { csv, tsv };

constexpr char field_separator(TableFormat format) {
  return format == TableFormat::csv ? ',' : '\t';
}

// A text (a column name, a label, a path) as one field: CSV quotes it when it
// holds a separator, quote or line break (doubling quotes); TSV, which has no
// quoting, turns control characters into '?'.
std::string text_field(const std::string& text, TableFormat format);

// The fields, each written as text_field, joined into one line with its
// line break.
std::string table_line(std::span<const std::string> fields, TableFormat format);

}  // namespace bdt::text
