// Files the writing run did not finish. The fixture was written by the real
// library with a record quota of 100: once the quota was reached every later
// buffer flush and both final headers were lost, and what remains reads as a
// small whole file unless the reader looks further.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ntpread/golden_cases.h"
#include "tools/ntpread/file_completeness.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::ntp {
namespace {

const std::string broken = std::string(BDTEVAL_GOLDEN_BROKEN_DIR) + "/trelvander.ntp";

// The rows the writing run handed over, per ntuple, from broken.rows
// ("ID 0x... 0x..." per line).
std::vector<std::vector<uint32_t>> rows_of(int32_t id) {
  std::ifstream in(std::string(BDTEVAL_GOLDEN_BROKEN_DIR) + "/broken.rows");
  std::vector<std::vector<uint32_t>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int32_t row_id = 0;
    words >> row_id;
    if (row_id != id) continue;
    std::vector<uint32_t> row;
    for (std::string w; words >> w;)
      row.push_back(static_cast<uint32_t>(std::stoul(w, nullptr, 16)));
    rows.push_back(row);
  }
  return rows;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(UnfinishedFile, IsRefusedWithWhatIsMissingAndWhy) {
  try {
    NtupleFile::open(broken);
    FAIL() << "an unfinished file was read as whole";
  } catch (const Error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("incomplete file: ", 0), 0u) << m;
    EXPECT_TRUE(contains(m, "ntuple 10 has only the header of its first buffer flush (256 rows)"))
        << m;
    EXPECT_TRUE(contains(m, "ntuple 12 has only the header of its first buffer flush (170 rows)"))
        << m;
    EXPECT_TRUE(contains(m, "3 row buffers") && contains(m, "90 row buffers")) << m;
    EXPECT_TRUE(contains(m, "record 97, the last its record quota of 100 allows")) << m;
    EXPECT_TRUE(contains(m, "--salvage")) << m;
  }
}

// Exactly the rows the fixture's README says are still in the file: buffers
// 1-3 of ntuple 10 and 1-90 of ntuple 12, bit for bit, in order.
TEST(UnfinishedFile, SalvageRecoversEveryCompleteBuffer) {
  const NtupleFile file = NtupleFile::open(broken, Unfinished::salvage);
  const Completeness& c = file.completeness();
  ASSERT_FALSE(c.whole());
  ASSERT_EQ(c.unfinished.size(), 2u);
  const struct {
    int32_t id;
    uint64_t rows, buffers;
  } expected[] = {{10, 768, 3}, {12, 15300, 90}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].id);
    const UnfinishedNtuple& u = c.unfinished[i];
    EXPECT_EQ(u.id, expected[i].id);
    EXPECT_TRUE(u.has_header);
    EXPECT_EQ(u.buffer_keys, expected[i].buffers);
    EXPECT_EQ(u.complete_buffers, expected[i].buffers);
    EXPECT_EQ(u.salvaged_rows, expected[i].rows);

    const NtupleInfo* nt = file.find(expected[i].id);
    ASSERT_NE(nt, nullptr);
    EXPECT_EQ(nt->entries, expected[i].rows);
    const auto written = rows_of(expected[i].id);
    ASSERT_GT(written.size(), expected[i].rows);  // the rest was lost
    RowReader rows = file.rows(*nt);
    uint64_t n = 0;
    for (auto row = rows.next(); !row.empty(); row = rows.next(), ++n) {
      ASSERT_EQ(std::vector<uint32_t>(row.begin(), row.end()), written[n]) << "row " << n + 1;
    }
    EXPECT_EQ(n, expected[i].rows);
  }
  ASSERT_TRUE(c.quota_reached);
  EXPECT_EQ(*c.quota_reached, (std::pair<uint64_t, uint64_t>{97, 100}));
}

// A buffer whose bank words are overwritten: salvage stops before it, and
// says how many of the buffers it took.
TEST(UnfinishedFile, SalvageStopsAtTheFirstDamagedBuffer) {
  std::vector<std::byte> bytes = test::read_bytes(broken);
  const ObjectLocation at =
      NtupleFile::from_memory(bytes, Unfinished::salvage).directory().find(12, 60)->newest;
  const std::size_t start = (at.first_record - 1) * 4096 + (at.first_word - 1) * 4;
  for (std::size_t i = start; i < start + 4 * 8; ++i) bytes[i] = std::byte{0xFF};
  const NtupleFile file = NtupleFile::from_memory(bytes, Unfinished::salvage);
  const UnfinishedNtuple& u = file.completeness().unfinished.at(1);
  EXPECT_EQ(u.buffer_keys, 90u);
  EXPECT_EQ(u.complete_buffers, 59u);
  EXPECT_EQ(file.find(12)->entries, 59u * 170);
}

TEST(UnfinishedFile, EveryReferenceFileIsWhole) {
  for (const test::GoldenCase& g : test::golden_cases()) {
    const NtupleFile file = NtupleFile::open(g.ntp_path);
    EXPECT_TRUE(file.completeness().whole()) << g.name;
  }
}

struct MessageCase {
  const char* name;
  UnfinishedNtuple ntuple;
  std::optional<std::pair<uint64_t, uint64_t>> quota_reached;
  std::string expected;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class UnfinishedMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(UnfinishedMessage, SaysWhatIsMissingAndWhy) {
  Completeness c;
  c.unfinished.push_back(GetParam().ntuple);
  c.quota_reached = GetParam().quota_reached;
  EXPECT_EQ(c.message(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnfinishedMessage,
    ::testing::Values(
        MessageCase{"HeaderlessBuffersWithinTheQuota",
                    {10, false, 0, 1, 0, 0},
                    std::nullopt,
                    "incomplete file: ntuple 10 has 1 row buffer but no header; the writing run "
                    "did not finish the file"},
        MessageCase{"FirstFlushHeaderAtTheQuota",
                    {12, true, 170, 2, 0, 0},
                    std::pair<uint64_t, uint64_t>{31997, 32000},
                    "incomplete file: ntuple 12 has only the header of its first buffer flush "
                    "(170 rows), not the final one, and 2 row buffers; the file ends at record "
                    "31997, the last its record quota of 32000 allows: the writing run outgrew "
                    "the quota and lost everything it wrote after that"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::ntp
