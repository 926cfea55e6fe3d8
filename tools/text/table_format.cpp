/*
 * Makes each text safe to stand as one field, then joins fields into a line.
 */
#include "tools/text/table_format.h"

namespace bdt::text {

std::string text_field(const std::string& text, TableFormat format) {
  if (format == TableFormat::tsv) {
    std::string field = text;
    for (char& c : field) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would turn into '?'.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return field;
  }
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (char c : text) {
    // For example, a"b becomes "a""b".
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string table_line(std::span<const std::string> fields, TableFormat format) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += field_separator(format);
    line += text_field(fields[i], format);
  }
  return line + "\n";
}

}  // namespace bdt::text
