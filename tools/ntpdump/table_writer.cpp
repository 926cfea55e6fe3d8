#include "tools/ntpdump/table_writer.h"

#include "tools/ntpdump/value_format.h"

namespace bdt::ntp {

TableWriter::TableWriter(OutputSink& out, TableFormat format, ValueStyle style)
    : out_(out), format_(format), style_(style), separator_(format == TableFormat::csv ? ',' : '\t') {}

void TableWriter::header(const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out_.write(std::string_view(&separator_, 1));
    out_.write(header_field(names[i], format_));
  }
  out_.write("\n");
}

void TableWriter::row(std::span<const uint32_t> bits) {
  for (size_t i = 0; i < bits.size(); ++i) {
    char* p = out_.reserve(max_value_chars + 2);
    if (i > 0) *p++ = separator_;
    p = style_ == ValueStyle::hex ? format_hex(p, bits[i]) : format_decimal(p, bits[i]);
    if (i + 1 == bits.size()) *p++ = '\n';
    out_.commit(p);
  }
}

std::string header_field(const std::string& name, TableFormat format) {
  if (format == TableFormat::tsv) {
    std::string field = name;
    for (char& c : field) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return field;
  }
  if (name.find_first_of(",\"\r\n") == std::string::npos) return name;
  std::string field = "\"";
  for (char c : name) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

}  // namespace bdt::ntp
