// Row values written as text must read back to the same float bits (NaN as
// some NaN), through the whole path: TableWriter, OutputSink, file, parse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/text/file_text.h"
#include "tools/text/table_format.h"
#include "tools/text/table_writer.h"
#include "tools/text/value_format.h"

namespace bdt::text {
namespace {

// Writes through a real file descriptor, as ntpdump does, and reads it back.
std::string write_table(TableFormat format, ValueStyle style, const std::vector<std::string>& names,
                        const std::vector<std::vector<uint32_t>>& rows) {
  std::FILE* tmp = std::tmpfile();
  EXPECT_NE(tmp, nullptr);
  {
    OutputSink sink(fileno(tmp), 64);  // tiny buffer: many flushes
    // Three threads and blocks of 8192 rows: several rounds, some partial.
    TableWriter table(sink, format, style, static_cast<uint32_t>(names.size()), 3);
    table.header(names);
    for (const auto& r : rows) table.row(r);
    // finish hands the table's remaining rows to the sink, and flush then pushes the sink's buffer
    // to the descriptor; the other order would leave rows behind. The scope ends both objects
    // before the file is closed.
    table.finish();
    sink.flush();
  }
  return test::read_and_close(tmp);
}

// Yields one field more than there are separators: "a,,b" gives three fields, and text ending in
// the separator gives an empty last one. Quotes have no meaning here, so it suits only fields
// without embedded separators.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == sep) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Requires the whole text to be consumed, so "1.5x" fails even though its start parses. The
// failure is not fatal: the caller still gets the bits of whatever value holds.
uint32_t parse_float_bits(const std::string& text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "'" << text << "'";
  return std::bit_cast<uint32_t>(value);
}

// Compares bits, not floats, because +0 and -0 are equal as floats but must stay distinct in the
// text. Any NaN matches any other, since the decimal spelling keeps neither sign nor payload.
void expect_same_value(uint32_t written, uint32_t read, const std::string& text) {
  if (std::isnan(std::bit_cast<float>(written))) {
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(read))) << text;
  } else {
    EXPECT_EQ(read, written) << std::hex << written << " written as '" << text << "'";
  }
}

const std::vector<uint32_t> special_values = {
    0x00000000, 0x80000000,                                      // +0, -0
    0x00000001, 0x80000001, 0x007fffff,                          // smallest and largest subnormals
    0x00800000, 0x7f7fffff, 0xff7fffff,                          // smallest normal, largest finite
    0x7f800000, 0xff800000,                                      // +inf, -inf
    0x7fc00000, 0xffc00000, 0x7fbfffff, 0x7f800001, 0xffffffff,  // NaNs, quiet and signalling
    0x3f800000, 0x3dcccccd, 0x3eaaaaab, 0x4b800001, 0x42855555,  // 1, 0.1, 1/3, 2^24+2, 66.67
};

TEST(ValueText, SpecialValuesRoundTripThroughCsv) {
  // One column for each value, so a single row carries the whole list and field i belongs to value
  // i.
  const std::vector<std::string> names(special_values.size(), "v");
  const std::string text =
      write_table(TableFormat::csv, ValueStyle::decimal, names, {special_values});
  const auto lines = split(text, '\n');
  ASSERT_EQ(lines.size(), 3u);  // header, row, empty after the last newline
  const auto fields = split(lines[1], ',');
  ASSERT_EQ(fields.size(), special_values.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    expect_same_value(special_values[i], parse_float_bits(fields[i]), fields[i]);
  }
}

// Pins the exact spelling, which a round trip alone would not. Decimals are the shortest that read
// back to the same float: the smallest subnormal is about 1.4e-45, yet "1e-45" already rounds to
// it.
TEST(ValueText, SpellingOfNonFiniteAndShortestDecimals) {
  const std::vector<std::pair<uint32_t, std::string>> cases = {
      {0x7fc00000, "nan"},       {0xffc00000, "nan"},           {0x7fbfffff, "nan"},
      {0x7f800000, "inf"},       {0xff800000, "-inf"},          {0x80000000, "-0"},
      {0x00000001, "1e-45"},     {0x7f7fffff, "3.4028235e+38"}, {0x3dcccccd, "0.1"},
      {0x42855555, "66.666664"}, {0xbfc00000, "-1.5"},
  };
  for (const auto& [bits, want] : cases) {
    char buf[kMaxValueChars];
    // The returned length bounds the string, so the buffer needs no terminator.
    EXPECT_EQ(std::string(buf, format_decimal(buf, bits)), want) << std::hex << bits;
  }
}

TEST(ValueText, RandomBitPatternsRoundTripInBothStyles) {
  // The fixed seed gives the same rows on every run. With blocks of 8192, 60000 rows make seven
  // full blocks and a last one of 2656.
  std::mt19937 rng(20300101);
  std::vector<std::vector<uint32_t>> rows(60000, std::vector<uint32_t>(6));
  for (auto& row : rows) {
    for (auto& v : row) v = static_cast<uint32_t>(rng());
  }
  for (const auto format : {TableFormat::csv, TableFormat::tsv}) {
    const char sep = field_separator(format);
    const auto dec =
        split(write_table(format, ValueStyle::decimal, {"a", "b", "c", "d", "e", "f"}, rows), '\n');
    const auto hex =
        split(write_table(format, ValueStyle::hex, {"a", "b", "c", "d", "e", "f"}, rows), '\n');
    // Two more than the rows: the header line and the empty piece after the final newline. Row r
    // is therefore at index r + 1.
    ASSERT_EQ(dec.size(), rows.size() + 2);
    ASSERT_EQ(hex.size(), rows.size() + 2);
    for (size_t r = 0; r < rows.size(); ++r) {
      const auto d = split(dec[r + 1], sep), h = split(hex[r + 1], sep);
      ASSERT_EQ(d.size(), 6u);
      ASSERT_EQ(h.size(), 6u);
      for (size_t c = 0; c < 6; ++c) {
        expect_same_value(rows[r][c], parse_float_bits(d[c]), d[c]);
        // Checked apart from the value, because stoul would also accept a number written without
        // its leading zeros.
        ASSERT_EQ(h[c].size(), 8u);
        // Hex must match exactly even for NaNs, whose payload the decimal style drops.
        EXPECT_EQ(std::stoul(h[c], nullptr, 16), rows[r][c]);
      }
    }
  }
}

// CSV wraps a field holding a comma, quote or newline in quotes and doubles the inner quotes. TSV
// has no quoting, so a tab inside a field becomes a question mark and cannot be recovered.
TEST(ValueText, TextFieldsAreQuotedOnlyWhereTheFormatNeedsIt) {
  const std::vector<std::tuple<std::string, TableFormat, std::string>> cases = {
      {"ntree", TableFormat::csv, "ntree"},
      {"a,b", TableFormat::csv, "\"a,b\""},
      {"say \"hi\"", TableFormat::csv, "\"say \"\"hi\"\"\""},
      {"two\nlines", TableFormat::csv, "\"two\nlines\""},
      {"a,b", TableFormat::tsv, "a,b"},
      {"tab\there", TableFormat::tsv, "tab?here"},
  };
  for (const auto& [name, format, want] : cases) {
    EXPECT_EQ(text_field(name, format), want) << name;
  }
}

// An empty field leaves two separators side by side, and an empty list still ends its line.
TEST(ValueText, ALineQuotesEachFieldForItsFormat) {
  const std::vector<std::string> fields = {"run a", "x,y", "", "tab\there"};
  EXPECT_EQ(table_line(fields, TableFormat::csv), "run a,\"x,y\",,tab\there\n");
  EXPECT_EQ(table_line(fields, TableFormat::tsv), "run a\tx,y\t\ttab?here\n");
  EXPECT_EQ(table_line({}, TableFormat::csv), "\n");
}

}  // namespace
}  // namespace bdt::text
