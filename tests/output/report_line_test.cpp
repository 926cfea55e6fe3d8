#include "output/report_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace bdt::test {
namespace {

struct RealCase {
  uint32_t bits;
  const char* text;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// Each row is what the classic list-directed output writes for the value.
class RealLayout : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealLayout, SeventeenColumns) {
  const RealCase& c = GetParam();
  const std::string text = format_real(std::bit_cast<float>(c.bits));
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(text.size(), 17u);
}

INSTANTIATE_TEST_SUITE_P(
    ClassicLayout, RealLayout,
    ::testing::Values(
        RealCase{0x3F000000, "  0.500000000    "},
        RealCase{0x3DCCCCCD, "  0.100000001    "},  // 0.1 is fixed form
        RealCase{0x3DCCCCCC, "   9.99999940E-02"},  // just below: exponent form
        RealCase{0x4E6E6B28, "   1.00000000E+09"},  // 1e9 is exponent form
        RealCase{0x4E6E6B27, "   999999936.    "},  // the float below it
        RealCase{0x4CEB79A3, "   123456792.    "}, RealCase{0x42855555, "   66.6666641    "},
        RealCase{0x42C80000, "   100.000000    "}, RealCase{0x80000000, "  -0.00000000    "},
        RealCase{0x00000000, "   0.00000000    "}, RealCase{0xBFC00000, "  -1.50000000    "},
        RealCase{0x501502F9, "   1.00000000E+10"},
        RealCase{0x0020AAC8, "   3.00000065E-39"},  // subnormal
        RealCase{0x00000001, "   1.40129846E-45"}, RealCase{0x7F7FFFFF, "   3.40282347E+38"},
        RealCase{0x3903126F, "   1.25000006E-04"},
        RealCase{0x4996B439, "   1234567.12    "},  // ...7.125: ties to even
        RealCase{0x4996B43B, "   1234567.38    "},  // ...7.375
        RealCase{0x7FC00000, "              NaN"}, RealCase{0xFFC00000, "              NaN"},
        RealCase{0x7F800000, "         Infinity"}, RealCase{0xFF800000, "        -Infinity"}),
    [](const auto& case_info) {
      char name[16];
      std::snprintf(name, sizeof name, "bits_%08X", case_info.param.bits);
      return std::string(name);
    });

// The layout rule spelt out with printf, as an independent oracle: the
// exponent of the value rounded to 9 digits picks the form.
std::string printf_layout(float value) {
  char text[64];
  if (std::isnan(value)) return "              NaN";
  if (std::isinf(value)) return value < 0 ? "        -Infinity" : "         Infinity";
  std::snprintf(text, sizeof text, "%.8E", static_cast<double>(value));
  const int exponent = std::atoi(std::strchr(text, 'E') + 1);
  if (value != 0.0f && (exponent < -1 || exponent > 8)) {
    char wide[64];
    std::snprintf(wide, sizeof wide, "%17s", text);
    return wide;
  }
  char fixed[32];
  std::snprintf(fixed, sizeof fixed, "%#.*f", value == 0.0f ? 8 : 8 - exponent,
                static_cast<double>(value));
  return std::string(fixed).insert(0, 13 - std::min<size_t>(13, std::strlen(fixed)), ' ') + "    ";
}

TEST(RealLayoutOracle, AgreesWithPrintfOnSpreadBitPatterns) {
  // Every exponent, with mantissas near both ends and in between, both signs
  // in turn. All are formatted one after the other before any is checked,
  // so that what one call leaves behind meets the next.
  std::vector<float> values;
  uint32_t state = 12345;
  for (uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (uint32_t k = 0; k < 400; ++k) {
      state = state * 1664525u + 1013904223u;
      const uint32_t low = k < 8 ? k : k < 16 ? 0x7FFFFFu - (k - 8) : state >> 9;
      values.push_back(std::bit_cast<float>((k & 1u) << 31 | exponent << 23 | low));
    }
  }
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const float value : values) texts.push_back(format_real(value));
  for (size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(texts[i], printf_layout(values[i]))
        << "bits " << std::hex << std::bit_cast<uint32_t>(values[i]);
}

TEST(IntegerLayout, TwelveColumnsRightAligned) {
  EXPECT_EQ(format_integer(0), "           0");
  EXPECT_EQ(format_integer(110000), "      110000");
  EXPECT_EQ(format_integer(-5), "          -5");
  EXPECT_EQ(format_integer(std::numeric_limits<int32_t>::min()), " -2147483648");
  EXPECT_EQ(format_integer(std::numeric_limits<int32_t>::max()), "  2147483647");
}

TEST(ReportLine, LeadingBlankLabelThenValues) {
  EXPECT_EQ(ReportLine("tree/leaf # = ").integer(10).integer(3).text(),
            " tree/leaf # =           10           3");
  EXPECT_EQ(ReportLine("factor/step = ").real(0.5f).real(1.0f).text(),
            " factor/step =   0.500000000       1.00000000    ");
}

}  // namespace
}  // namespace bdt::test
