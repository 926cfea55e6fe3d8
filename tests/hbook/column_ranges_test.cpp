// HLIM, the column ranges of the final header: HBOOK updates them with
// strict comparisons row by row, so NaN never moves a range, infinities do,
// and of -0 and +0 the first one seen stays. The layer folds whole buffers
// at once (and pairs of rows in parallel), which must not change any of it.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "file_structure.h"
#include "layer_run.h"

namespace bdt::hbook::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::bit_cast<float>(0x7FC00001u);

struct RangeCase {
  const char* name;
  int32_t id;                 // the ntuple; the values go to its column 2
  std::vector<float> values;  // one row each (other columns 1.0)
  float min, max;             // expected, compared bit for bit
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class ColumnRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ColumnRange, KeepsTheLibrarysRule) {
  const RangeCase& c = GetParam();
  ScratchDir scratch;
  const std::string path = scratch.file("trelvander.ntp");
  {
    LayerRun run(path);
    for (float v : c.values) {
      float row[6] = {1, 1, 1, 1, 1, 1};
      row[1] = v;
      run.fill(c.id, row);
    }
    run.finish();
  }
  const ntp::NtupleFile file = ntp::NtupleFile::open(path);
  const ntp::NtupleInfo& info = ntuple(file, c.id);
  ASSERT_EQ(info.column_ranges.size(), 2 * info.columns);
  EXPECT_EQ(info.column_ranges[2], std::bit_cast<uint32_t>(c.min)) << "min";
  EXPECT_EQ(info.column_ranges[3], std::bit_cast<uint32_t>(c.max)) << "max";
}

std::vector<float> with_at(size_t size, float fill, std::vector<std::pair<size_t, float>> at) {
  std::vector<float> v(size, fill);
  for (auto [i, x] : at) v[i] = x;
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnRange,
    ::testing::Values(
        RangeCase{"plus_zero_first", 12, {0.0f, -0.0f, 3.0f}, 0.0f, 3.0f},
        RangeCase{"minus_zero_first", 12, {-0.0f, 0.0f, 3.0f}, -0.0f, 3.0f},
        // Row 1 and row 2 fall in different lanes of the paired fold.
        RangeCase{"zero_in_odd_row_first", 12, {1.0f, 0.0f, -0.0f, 2.0f}, 0.0f, 2.0f},
        RangeCase{"zero_in_even_row_first", 12, {1.0f, 2.0f, -0.0f, 0.0f}, -0.0f, 2.0f},
        RangeCase{"maximum_zero_tie", 12, {-1.0f, -0.0f, 0.0f}, -1.0f, -0.0f},
        RangeCase{"nan_never_moves", 12, {kNan, 2.0f, kNan}, 2.0f, 2.0f},
        RangeCase{"only_nan_keeps_the_start", 12, {kNan, kNan}, 1.0e31f, -1.0e31f},
        RangeCase{"infinities_move", 12, {-kInf, 1.0f, kInf}, -kInf, kInf},
        RangeCase{"tie_across_buffers", 12, with_at(400, 5.0f, {{3, 0.0f}, {170, -0.0f}}), 0.0f,
                  5.0f},
        RangeCase{"four_columns", 10, with_at(300, 7.0f, {{1, -0.0f}, {2, 0.0f}}), -0.0f, 7.0f}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::hbook::test
