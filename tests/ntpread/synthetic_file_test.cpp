// Ntuples of shapes the golden files do not have (1 to 150 columns, so
// buffers of 1024 to 1500 words and 6 to 1024 rows each) read back exactly.
#include <gtest/gtest.h>

#include <bit>

#include "tests/ntpread/other_shapes_writer.h"
#include "tests/support/scratch_dir.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::ntp {
namespace {

// Recomputable from row and column, so the expected data need not be stored. The cast keeps the
// low 32 bits: row 2, column 0 gives 5308871522 - 2^32 = 1013904226. Some patterns may be NaNs.
float value(uint64_t row, uint32_t column) {
  return std::bit_cast<float>(static_cast<uint32_t>(row * 2654435761u + column * 40503u));
}

TEST(SyntheticFile, OtherColumnCountsReadBackExactly) {
  const bdt::test::ScratchDir dir;
  const std::string path = dir.file("synthetic.ntp");
  const std::vector<uint32_t> columns = {1, 3, 7, 150};
  // 5000 is also the bound of the fill loop, so a larger count here needs a larger bound there.
  const std::vector<uint64_t> rows = {5000, 1025, 3000, 77};
  {
    std::vector<test::NtupleSpec> specs;
    for (size_t i = 0; i < columns.size(); ++i) {
      specs.push_back({int32_t(100 + i), "shape " + std::to_string(columns[i]),
                       std::vector<std::string>(columns[i], "c")});
    }
    test::OtherShapesWriter writer(path, specs);
    // Interleave the ntuples so their buffers alternate in the file.
    for (uint64_t r = 0; r < 5000; ++r) {
      for (size_t i = 0; i < columns.size(); ++i) {
        if (r >= rows[i]) continue;
        std::vector<float> row(columns[i]);
        for (uint32_t c = 0; c < columns[i]; ++c) row[c] = value(r, c);
        writer.fill(i, row);
      }
    }
    // Needed before the open below: close() is what writes the headers and the file.
    writer.close();
  }
  const NtupleFile file = NtupleFile::open(path);
  ASSERT_EQ(file.ntuples().size(), columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const NtupleInfo& nt = file.ntuples()[i];
    EXPECT_EQ(nt.columns, columns[i]);
    EXPECT_EQ(nt.entries, rows[i]);
    RowReader reader = file.rows(nt);
    uint64_t r = 0;
    for (auto row = reader.next(); !row.empty(); row = reader.next(), ++r) {
      for (uint32_t c = 0; c < columns[i]; ++c) {
        // Compared as bits, because a NaN is unequal even to itself as a float.
        ASSERT_EQ(row[c], std::bit_cast<uint32_t>(value(r, c))) << nt.id << " row " << r + 1;
      }
    }
    // Catches missing rows, which the loop alone would accept because it just ends early.
    EXPECT_EQ(r, rows[i]);
  }
}

}  // namespace
}  // namespace bdt::ntp
