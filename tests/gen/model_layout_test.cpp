// Every line of a generated treeindex.dat has the fixed-column layout a
// bdteval run reads: field columns, skipped columns, number forms, lengths.

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "model_text.h"
#include "tools/gen/fields.h"
#include "tools/gen/generate.h"

namespace {

using bdt::gen::test::split_lines;

// These patterns accept any number of leading blanks and so do not fix the field width;
// expect_fields and is_e12_5 check that separately.
const std::regex kE12_5(R"( *-?0\.[0-9]{5}E[+-][0-9]{2})");
const std::regex kF10_2(R"( *-?[0-9]+\.[0-9]{2})");
const std::regex kF10_5(R"( *-?[0-9]+\.[0-9]{5})");
const std::regex kInt(R"( *-?[0-9]+)");

// A real in E12.5 form is normalised: 0.d... with d non-zero, or zero itself.
bool is_e12_5(std::string_view field) {
  if (field.size() != 12 || !std::regex_match(field.begin(), field.end(), kE12_5)) return false;
  const auto point = field.find('.');
  // The pattern alone would accept "0.05000E+01". This demands a non-zero first digit after the
  // point, with the all-zero field as the one exception, and then only with exponent +00.
  return field[point + 1] != '0' || field.substr(point + 1) == "00000E+00";
}

bool matches(std::string_view field, const std::regex& re) {
  return std::regex_match(field.begin(), field.end(), re);
}

// Checks "1X,field" groups of the given width; kind(j, field) tests field j.
template <typename Kind>
void expect_fields(std::string_view line, int count, int width, Kind kind,
                   const std::string& where) {
  // Every field has one skipped column before it, so 13 fields of width 10 need 13 * 11 = 143
  // characters. A wrong length ends this helper before any substr, but not the test that called
  // it.
  ASSERT_EQ(line.size(), static_cast<std::size_t>(count * (width + 1))) << where;
  for (int j = 0; j < count; ++j) {
    const auto start = static_cast<std::size_t>(j * (width + 1));
    EXPECT_EQ(line[start], ' ') << where << ": skipped column before field " << j + 1;
    const std::string_view field = line.substr(start + 1, static_cast<std::size_t>(width));
    EXPECT_TRUE(kind(j + 1, field)) << where << ": field " << j + 1 << " '" << field << "'";
  }
}

struct LayoutCase {
  int trees;
  int nodes;
  bool epsilon;
  double purity_cut;
  // Kept with its leading blanks, since the comparison covers alignment as well as value.
  const char* purity_field;  // as it must appear, right-aligned in 10 columns
  const char* boost_field;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.trees << " trees of " << c.nodes << " nodes" << (c.epsilon ? ", epsilon boost" : "");
}

class ModelLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ModelLayout, EveryLineHasItsFixedColumns) {
  const LayoutCase& c = GetParam();
  bdt::gen::Options o;
  o.seed = 11;
  o.trees = c.trees;
  o.nodes = c.nodes;
  o.epsilon_boost = c.epsilon;
  o.purity_cut = c.purity_cut;
  o.signal = 1;
  o.background = 1;
  const std::string text = bdt::gen::generate(o).treeindex;
  const auto lines = split_lines(text);

  // Ten weights go on a line, rounded up: 10 trees need 1 line, 25 need 3 and 37 need 4. Without
  // trees there is still one line, which is empty.
  const int weight_lines = c.trees > 0 ? (c.trees + 9) / 10 : 1;
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + weight_lines + c.trees * c.nodes));

  expect_fields(
      lines[0], 13, 10,
      [](int j, std::string_view f) {
        // The header holds two reals with 2 decimals, then seven integers in fields 3 to 9, then
        // four reals with 5 decimals.
        return matches(f, j <= 2 ? kF10_2 : j <= 9 ? kInt : kF10_5);
      },
      "header");
  // Columns count from 1, and field j of width 10 begins at column 11 * j - 9: field 8 at 79,
  // field 9 at 90.
  EXPECT_EQ(bdt::gen::test::columns(lines[0], 79, 88), std::to_string(c.nodes));
  EXPECT_EQ(bdt::gen::test::columns(lines[0], 90, 99), std::to_string(c.trees));
  // Fields 12 and 13 begin at columns 123 and 134, which are offsets 122 and 133. Here substr is
  // used because columns() strips the blanks whose number is being checked.
  EXPECT_EQ(lines[0].substr(122, 10), c.purity_field);
  EXPECT_EQ(lines[0].substr(133, 10), c.boost_field);

  if (c.trees == 0) { EXPECT_EQ(lines[1], "") << "the passed-over weights line"; }
  for (int w = 0; w < weight_lines && c.trees > 0; ++w) {
    // All lines but the last are full. With 37 trees the last has w = 3 and holds 37 - 30 = 7
    // weights; with 10 trees the only line holds 10 - 0 = 10.
    const int on_line = w + 1 < weight_lines ? 10 : c.trees - 10 * w;
    expect_fields(
        lines[static_cast<std::size_t>(1 + w)], on_line, 12,
        [](int, std::string_view f) { return is_e12_5(f); },
        "weights line " + std::to_string(w + 1));
  }

  // Node lines have six fields of width 12, 78 characters in all: two purities, three integers and
  // the cut value.
  for (int i = 0; i < c.trees * c.nodes; ++i) {
    expect_fields(
        lines[static_cast<std::size_t>(1 + weight_lines + i)], 6, 12,
        [](int j, std::string_view f) {
          return j >= 3 && j <= 5 ? f.size() == 12 && matches(f, kInt) : is_e12_5(f);
        },
        "node line " + std::to_string(i + 1));
    // The check also sees failures from the header and weights, so after one of those only the
    // first node line is examined.
    if (HasFatalFailure() || HasNonfatalFailure()) break;  // one bad line says enough
  }
}

// The tree counts cover no weights, a single one, exactly full lines (10 and 100) and partly
// filled last lines (25 and 37). A purity cut of 0.123456 shows the rounding to 5 decimals, and
// epsilon boost appears as -1 in the last header field.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ModelLayout,
    ::testing::Values(LayoutCase{0, 89, false, 0.5, "   0.50000", "   1.00000"},
                      LayoutCase{1, 3, false, 0.5, "   0.50000", "   1.00000"},
                      LayoutCase{10, 10, true, 0.5, "   0.50000", "  -1.00000"},
                      LayoutCase{25, 3, false, 0.3, "   0.30000", "   1.00000"},
                      LayoutCase{37, 89, true, 0.123456, "   0.12346", "  -1.00000"},
                      LayoutCase{100, 89, false, 1.0, "   1.00000", "   1.00000"}));

// The smallest tree: a split root pointing at records 2 and 3, which are
// terminal and written as all zeros.
TEST(ModelLayout, SmallestTreeIsOneSplitAndTwoZeroRecords) {
  bdt::gen::Options o;
  o.trees = 1;
  o.nodes = 3;
  o.signal = 0;
  o.background = 0;
  const std::string text = bdt::gen::generate(o).treeindex;
  const auto lines = split_lines(text);
  // One header, one weights line and three node records.
  ASSERT_EQ(lines.size(), 5u);
  const std::string_view root = lines[2];
  // Columns 28 to 39 hold the record for values at or above the cut, columns 41 to 52 the one for
  // values below it.
  EXPECT_EQ(bdt::gen::test::columns(root, 28, 39), "3");
  EXPECT_EQ(bdt::gen::test::columns(root, 41, 52), "2");
  // The cut variable counts from 1 and selects one of an event's 52 values.
  const auto var = bdt::gen::test::to_int(bdt::gen::test::columns(root, 54, 65));
  EXPECT_GE(var, 1);
  EXPECT_LE(var, 52);
  EXPECT_EQ(lines[3],
            "  0.00000E+00  0.00000E+00            0            0            0  0.00000E+00");
  EXPECT_EQ(lines[4], lines[3]);
}

struct RealCase {
  double value;
  const char* text;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class E12_5Form : public ::testing::TestWithParam<RealCase> {};

// The 0.ddddd form keeps 5 significant digits, rounds to nearest, and the
// value kept by the model is the one the text reads back as.
TEST_P(E12_5Form, WritesAndReadsBack) {
  const RealCase& c = GetParam();
  std::string out;
  bdt::gen::append_e12_5(out, c.value);
  EXPECT_EQ(out, c.text);
  // Reading the expected text back must give the value the generator says it keeps; otherwise its
  // model and the written file would disagree.
  EXPECT_EQ(bdt::gen::as_written_e12_5(c.value), std::stof(c.text));
}

// Rounding can carry into the exponent: 0.999996 becomes 1.00000 and is written 0.10000E+01, and
// 99999.6 likewise gives 0.10000E+06. A negative number fills all 12 columns, and negative zero
// loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, E12_5Form,
    ::testing::Values(RealCase{0.75, " 0.75000E+00"}, RealCase{1.5, " 0.15000E+01"},
                      RealCase{-68.2554, "-0.68255E+02"}, RealCase{0.0, " 0.00000E+00"},
                      RealCase{-0.0, " 0.00000E+00"}, RealCase{1e-5, " 0.10000E-04"},
                      RealCase{0.999996, " 0.10000E+01"}, RealCase{99999.6, " 0.10000E+06"},
                      RealCase{0.0123456, " 0.12346E-01"}, RealCase{165.25, " 0.16525E+03"}));

struct FreeCase {
  float value;
  const char* text;
};

void PrintTo(const FreeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FreeRealForm : public ::testing::TestWithParam<FreeCase> {};

// Event values: at most 6 significant digits, whole numbers without a point,
// and only the upper-case exponent letter.
TEST_P(FreeRealForm, IsShortAndUpperCase) {
  std::string out;
  bdt::gen::append_free_real(out, GetParam().value);
  EXPECT_EQ(out, GetParam().text);
}

// 123456789 is cut to six digits and filled with zeros, giving 123457000, while 1.5e20 takes an
// exponent. Negative zero is written as a plain 0.
INSTANTIATE_TEST_SUITE_P(
    Values, FreeRealForm,
    ::testing::Values(FreeCase{3.0f, "3"}, FreeCase{-0.0f, "0"}, FreeCase{2.5618934f, "2.56189"},
                      FreeCase{-135.5461f, "-135.546"}, FreeCase{1.0e-5f, "1E-05"},
                      FreeCase{123456789.0f, "123457000"}, FreeCase{1.5e20f, "1.5E+20"},
                      FreeCase{0.000123456f, "0.000123456"}));

// Each form other programs write, as they write it: these texts are those
// gfortran's runtime wrote for the same values (list-directed WRITE,
// (1X,1PE11.4), (F10.4)) and C's printf (%.9g, %.6g), after the rounding to 6
// significant digits that every form starts with.
struct EventFormCase {
  // In order: the form, the exponent letter and whether positive values get a plus sign. A letter
  // of 0 leaves the form's own, which is E for `e` and `list` but a lower-case e for `g9` and
  // `g6`.
  bdt::gen::NumberStyle style;
  std::vector<float> values;
  const char* text;
};

class EventForms : public ::testing::TestWithParam<EventFormCase> {};

TEST_P(EventForms, AreWrittenAsTheProgramsWrite) {
  std::string out;
  const EventFormCase& c = GetParam();
  bdt::gen::append_event_values(out, c.values.data(), static_cast<int>(c.values.size()), c.style);
  EXPECT_EQ(out, c.text);
}

using bdt::gen::NumberForm;
// In the fixed-width forms a plus sign takes the place of a blank, so the width stays the same: 12
// characters per value for `e`, 10 for `f`. The `list` form switches to an exponent below 0.1, as
// 0.1 and 0.099999 show, and its trailing blanks are part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Values, EventForms,
    ::testing::Values(
        EventFormCase{{NumberForm::shortest, 0, false}, {2.5296f, -1e-5f, 3.0f}, "2.5296 -1E-05 3"},
        EventFormCase{{NumberForm::e, 0, false},
                      {2.5296f, -2.5296f, 1e-5f},
                      "  2.5296E+00 -2.5296E+00  1.0000E-05"},
        EventFormCase{{NumberForm::e, 'D', true}, {2.5296f, -0.5f}, " +2.5296D+00 -5.0000D-01"},
        EventFormCase{{NumberForm::list, 0, false},
                      {2.5296f, -2.5296f, 0.0f, 0.1f, 0.099999f, 12345678.0f},
                      "   2.52959991      -2.52959991       0.00000000      0.100000001    "
                      "   9.99990031E-02   12345700.0    "},
        EventFormCase{{NumberForm::list, 0, false},
                      {123456789.0f, -3.4e38f, 1.0e-5f},
                      "   123457000.      -3.39999995E+38   9.99999975E-06"},
        EventFormCase{
            {NumberForm::list, 'd', true}, {1.0e-5f, 2.0f}, "  +9.99999975d-06  +2.00000000    "},
        EventFormCase{
            {NumberForm::g9, 0, false}, {2.5296f, 3.0f, 1.0e-5f}, "2.52959991 3 9.99999975e-06"},
        EventFormCase{
            {NumberForm::g9, 'E', true}, {2.5296f, -1.0e-5f}, "+2.52959991 -9.99999975E-06"},
        EventFormCase{
            {NumberForm::g6, 0, false}, {2.5296f, 1.0e-5f, 165.631f}, "2.5296 1e-05 165.631"},
        EventFormCase{{NumberForm::f, 0, false}, {2.5296f, -108.878f}, "    2.5296 -108.8780"},
        EventFormCase{{NumberForm::f, 0, true}, {2.5296f, 0.0f}, "   +2.5296   +0.0000"}));

}  // namespace
