// Every file the real library wrote must read back exactly as the real
// library read it: same ntuples, titles, tags, entries and row bits.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/ntpread/golden_cases.h"
#include "tests/ntpread/read_everything.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::ntp {
namespace {

using test::GoldenCase;

// Holds no state of its own; the parameter supplies the paths of one golden file and its dump.
class GoldenRead : public ::testing::TestWithParam<GoldenCase> {};

// An empty row from next() marks the end of the range. Each row is copied into a vector of its
// own, so the result does not depend on the reader after it has moved on. The default range covers
// the whole ntuple.
std::vector<std::vector<uint32_t>> all_rows(const NtupleFile& file, const NtupleInfo& nt,
                                            uint64_t first = 1, uint64_t last = UINT64_MAX) {
  std::vector<std::vector<uint32_t>> rows;
  RowReader reader = file.rows(nt, first, last);
  for (auto row = reader.next(); !row.empty(); row = reader.next()) {
    rows.emplace_back(row.begin(), row.end());
  }
  return rows;
}

TEST_P(GoldenRead, MatchesWhatTheRealLibraryReadBack) {
  const test::Dump dump = test::parse_dump(GetParam().dump_path);
  const NtupleFile file = NtupleFile::open(GetParam().ntp_path);

  EXPECT_EQ(file.record_length(), dump.record_length);
  // The loop uses one index for three lists, so their sizes have to match before it starts; ASSERT
  // stops the test here, where EXPECT would go on and index past the end.
  ASSERT_EQ(file.ntuples().size(), dump.listed.size());
  ASSERT_EQ(file.ntuples().size(), dump.ntuples.size());
  for (size_t i = 0; i < dump.ntuples.size(); ++i) {
    const test::DumpedNtuple& want = dump.ntuples[i];
    const NtupleInfo& got = file.ntuples()[i];
    SCOPED_TRACE("ntuple " + std::to_string(want.id));
    EXPECT_EQ(dump.listed[i].id, got.id);
    EXPECT_EQ(dump.listed[i].type, "N");
    EXPECT_EQ(dump.listed[i].title, got.title);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.columns, want.columns);
    EXPECT_EQ(got.entries, want.entries);
    EXPECT_EQ(got.tags, want.tags);
    const auto rows = all_rows(file, got);
    ASSERT_EQ(rows.size(), want.rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      // Rows are compared as 32-bit patterns, so a NaN equals itself and 0 differs from -0. The
      // first wrong row ends the test instead of flooding the log.
      ASSERT_EQ(rows[r], want.rows[r]) << "row " << r + 1;
    }
  }
}

// Reads the bytes from memory and compares the totals with the dump, which the test above compares
// with the file read from disk.
TEST_P(GoldenRead, MemoryAndFileGiveTheSameRows) {
  const auto bytes = test::read_bytes(GetParam().ntp_path);
  const ReadSummary from_memory = read_everything(bytes);
  const test::Dump dump = test::parse_dump(GetParam().dump_path);
  uint64_t rows = 0;
  uint32_t checksum = 0;
  for (const auto& nt : dump.ntuples) {
    rows += nt.rows.size();
    for (const auto& row : nt.rows) {
      // XOR does not depend on order, and equal words cancel out, so this detects changed values
      // but not swapped rows; the row-by-row test covers the order.
      for (uint32_t w : row) checksum ^= w;
    }
  }
  EXPECT_EQ(from_memory.ntuples, dump.ntuples.size());
  EXPECT_EQ(from_memory.rows, rows);
  EXPECT_EQ(from_memory.checksum, checksum);
}

// The folders are scanned when the tests are registered, so a new golden folder becomes a test
// without any change here.
INSTANTIATE_TEST_SUITE_P(AllGoldenFiles, GoldenRead, ::testing::ValuesIn(test::golden_cases()),
                         [](const auto& p) { return test::test_name(p.param.name); });

// Row ranges that start or end at buffer boundaries, inside the last
// (header) buffer, or beyond the entries must give exactly that slice.
struct RangeCase {
  const char* golden;
  int32_t id;
  // Row numbers count from 1 and both ends are included. last may lie beyond the entries, and
  // first may be greater than last, which asks for no rows.
  uint64_t first, last;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.golden << " ntuple " << c.id << " rows " << c.first << ":" << c.last;
}

class RowRange : public ::testing::TestWithParam<RangeCase> {};

// Checks a range against the matching part of a full read, so no expected values need to be
// stored.
TEST_P(RowRange, GivesTheSameRowsAsTheFullStream) {
  const RangeCase& c = GetParam();
  const std::string path = test::golden_file(c.golden);
  const NtupleFile file = NtupleFile::open(path);
  const NtupleInfo* nt = file.find(c.id);
  ASSERT_NE(nt, nullptr);
  const auto everything = all_rows(file, *nt);
  const auto slice = all_rows(file, *nt, c.first, c.last);
  const uint64_t first = std::max<uint64_t>(c.first, 1);
  const uint64_t last = std::min<uint64_t>(c.last, everything.size());
  // The comparison comes first because the subtraction is unsigned and would wrap. With 20000
  // rows, 19999:30000 is cut to 19999:20000 and gives 2 rows, while 20001:20005 and 50:40 give
  // none.
  const size_t expected = first > last ? 0 : last - first + 1;
  ASSERT_EQ(slice.size(), expected);
  for (size_t i = 0; i < slice.size(); ++i) {
    // first is a row number and the vector index starts at 0, hence the - 1: for the range
    // 170:171, slice[0] must equal everything[169], the last row of the first buffer.
    ASSERT_EQ(slice[i], everything[first - 1 + i]) << "row " << first + i;
  }
}

// gen_2000x100: ntuple 12 has 170 rows per buffer, 117 buffers on disk and
// 110 rows in the header; ntuple 10 has 256 rows per buffer.
INSTANTIATE_TEST_SUITE_P(BufferBoundaries, RowRange,
                         ::testing::Values(RangeCase{"golden/gen_2000x100", 12, 1, 1},
                                           RangeCase{"golden/gen_2000x100", 12, 170, 171},
                                           RangeCase{"golden/gen_2000x100", 12, 341, 341},
                                           RangeCase{"golden/gen_2000x100", 12, 19890, 19891},
                                           RangeCase{"golden/gen_2000x100", 12, 19950, 20000},
                                           RangeCase{"golden/gen_2000x100", 12, 19999, 30000},
                                           RangeCase{"golden/gen_2000x100", 12, 20001, 20005},
                                           RangeCase{"golden/gen_2000x100", 12, 50, 40},
                                           RangeCase{"golden/gen_2000x100", 10, 256, 513},
                                           RangeCase{"golden-qe/g20k", 12, 9000, 11000}));

}  // namespace
}  // namespace bdt::ntp
