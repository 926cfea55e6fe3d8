// Files cut short (a copy stopped part way, a full disk): every row buffer
// wholly before the cut is recovered on request, and nothing else. Which
// buffers those are is worked out from the whole file's directory, record
// by record; the rows recovered must be the whole file's first rows.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::ntp {
namespace {

const std::string whole_file = std::string(BDTEVAL_GOLDEN_DIR) + "/gen_2000x100/trelvander.ntp";

std::vector<std::vector<uint32_t>> all_rows(const NtupleFile& file, const NtupleInfo& nt) {
  std::vector<std::vector<uint32_t>> rows;
  RowReader reader = file.rows(nt);
  for (auto row = reader.next(); !row.empty(); row = reader.next()) {
    rows.emplace_back(row.begin(), row.end());
  }
  return rows;
}

// The last record an object occupies.
uint64_t last_record(const ObjectLocation& at) {
  const uint64_t head = std::min<uint64_t>(at.length, format::kRecordWords + 1 - at.first_word);
  if (at.length == head) return at.first_record;
  return at.continuation_record +
         (at.length - head + format::kRecordWords - 1) / format::kRecordWords - 1;
}

// The buffers 1, 2, ... of `nt` that lie wholly in the first `records`.
uint64_t whole_buffers_before(const NtupleFile& whole, const NtupleInfo& nt, uint64_t records) {
  uint64_t n = 0;
  while (n < nt.buffers_on_disk) {
    const Key* key = whole.directory().find(nt.buffer_key_id, static_cast<int32_t>(n + 1));
    if (key == nullptr || last_record(key->newest) > records) break;
    ++n;
  }
  return n;
}

struct CutCase {
  const char* name;
  std::size_t bytes;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutShort : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutShort, SalvageRecoversTheWholeBuffersBeforeTheCut) {
  const std::string bytes = test::read_file(whole_file);
  ASSERT_LT(GetParam().bytes, bytes.size());
  const auto cut = std::as_bytes(std::span(bytes.data(), GetParam().bytes));
  const uint64_t records = GetParam().bytes / format::kRecordBytes;
  const NtupleFile whole = NtupleFile::open(whole_file);

  // Refused as it is, with the way out named.
  try {
    NtupleFile::from_memory(cut);
    FAIL() << "a cut file was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("--salvage"), std::string::npos) << e.what();
  }
  const NtupleFile salvaged = NtupleFile::from_memory(cut, Unfinished::salvage);
  EXPECT_FALSE(salvaged.completeness().whole());
  EXPECT_NE(salvaged.completeness().message().find("cut short"), std::string::npos)
      << salvaged.completeness().message();
  uint64_t recovered = 0;
  for (const NtupleInfo& nt : whole.ntuples()) {
    SCOPED_TRACE("ntuple " + std::to_string(nt.id));
    const NtupleInfo* got = salvaged.find(nt.id);
    const uint64_t buffers = whole_buffers_before(whole, nt, records);
    // A header survives only where its final or an older cycle does; the
    // final ones are written last.
    if (got == nullptr) continue;
    const std::vector<std::vector<uint32_t>> rows = all_rows(salvaged, *got);
    const std::vector<std::vector<uint32_t>> expected = all_rows(whole, nt);
    if (got->entries == nt.entries) {  // its final header and every buffer survived
      EXPECT_EQ(rows, expected);
      continue;
    }
    EXPECT_EQ(rows.size(), buffers * nt.rows_per_buffer);
    ASSERT_LE(rows.size(), expected.size());
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.begin()));
    recovered += rows.size();
  }
  EXPECT_GT(recovered, 0u);
}

// gen_2000x100: 126 records; ntuple 12's final header in records 125-126,
// ntuple 10's in 124-125, its first-flush headers early in the file.
INSTANTIATE_TEST_SUITE_P(
    Table, CutShort,
    ::testing::Values(CutCase{"AtRecord60", 60 * format::kRecordBytes},
                      CutCase{"InsideRecord61", 60 * format::kRecordBytes + 100},
                      CutCase{"AtRecord100", 100 * format::kRecordBytes},
                      CutCase{"BeforeTheFinalHeaders", 123 * format::kRecordBytes},
                      CutCase{"InsideTheLastFinalHeader", 125 * format::kRecordBytes + 4000}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::ntp
