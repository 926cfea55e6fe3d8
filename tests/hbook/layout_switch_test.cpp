// A run that outgrows its quota moves to the extended layout, and the file
// it leaves must be the one the library writes when opened with "NQE" and
// a quota of 100,000 from the start, byte for byte. The mechanism is the
// same for any starting quota; a quota of 100 makes it cheap to sweep over
// the boundary (during HFN and during HROUT alike), the default quota
// checks the program's real case once.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "file_structure.h"
#include "format/file_format.h"
#include "golden_rows.h"
#include "synthetic_run.h"

namespace bdt::hbook::test {
namespace {

bool same_bytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (true) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount()) return false;
    if (fa.gcount() == 0) return true;
    if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
  }
}

TEST(LayoutSwitch, AcrossASmallQuotaGivesTheExtendedFileOrStaysWithin) {
  // Quota 100 leaves records up to 97. Rows of ID 12 around that size, one
  // buffer apart, with some of ID 10 in between.
  ScratchDir scratch;
  const std::string small = scratch.file("small.ntp"), extended = scratch.file("extended.ntp");
  uint32_t largest_fitting = 0;
  bool switched = false;
  for (uint64_t buffers = 86; buffers <= 96; ++buffers) {
    SCOPED_TRACE("buffers of ID 12: " + std::to_string(buffers));
    const SyntheticRun run{700, buffers * 170 + 5, 7};
    write_synthetic(small, run, "NQ", 100);
    const ntp::NtupleFile file = ntp::NtupleFile::open(small);
    if (file.format_version() == format::kFormatDefault) {
      ASSERT_FALSE(switched) << "a larger run fitted after a smaller one had to move";
      EXPECT_LE(file.record_count(), 97u);
      EXPECT_TRUE(structure_problems(file).empty());
      largest_fitting = static_cast<uint32_t>(file.record_count());
      continue;
    }
    switched = true;
    write_synthetic(extended, run, "NQE", 100000);
    EXPECT_TRUE(same_bytes(small, extended));
  }
  // The sweep crosses the boundary, and the last run kept in place filled
  // the quota (its next object would have needed one or two more records).
  EXPECT_TRUE(switched);
  EXPECT_GE(largest_fitting, 96u);
}

// With quota 100 (records up to 97; one initial directory record, data
// from record 3) the 95th object is the first that does not fit. In these
// runs (3 scans) it is a buffer of ID 10 during HFN, or the final header of
// ID 10 during HROUT, so the replay starts from either state.
struct SwitchPoint {
  const char* name;
  SyntheticRun run;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const SwitchPoint& c, std::ostream* os) { *os << c.name; }

class LayoutSwitchAt : public ::testing::TestWithParam<SwitchPoint> {};

TEST_P(LayoutSwitchAt, GivesTheExtendedFile) {
  ScratchDir scratch;
  const std::string small = scratch.file("small.ntp"), extended = scratch.file("extended.ntp");
  const int32_t icycle = write_synthetic(small, GetParam().run, "NQ", 100);
  EXPECT_EQ(icycle, write_synthetic(extended, GetParam().run, "NQE", 100000));
  EXPECT_EQ(ntp::NtupleFile::open(small).format_version(), format::kFormatExtended);
  EXPECT_TRUE(same_bytes(small, extended));
}

INSTANTIATE_TEST_SUITE_P(Boundary, LayoutSwitchAt,
                         ::testing::Values(SwitchPoint{"during_hfn", {1025, 90 * 170 + 5, 3}},
                                           SwitchPoint{"during_hrout", {769, 89 * 170 + 5, 3}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LayoutSwitch, PastTheDefaultQuotaKeepsEveryRow) {
  // 5.6 million rows of ID 12 need about 33,900 records, past the 31,997
  // of the default layout; the real library loses rows from buffer
  // (12, 31234) on and leaves a file its reader cannot open.
  ScratchDir scratch;
  const std::string path = scratch.file("trelvander.ntp");
  const std::string direct = scratch.file("direct.ntp");
  const SyntheticRun run{56000, 5600000, 560};
  EXPECT_EQ(write_synthetic(path, run), 2);  // (12,0) keeps both cycles
  {
    const ntp::NtupleFile file = ntp::NtupleFile::open(path);
    EXPECT_EQ(file.format_version(), format::kFormatExtended);
    EXPECT_EQ(file.directory().word(format::kDirQuota), 100000u);
    EXPECT_GT(file.record_count(), 31997u);
    for (const std::string& problem : structure_problems(file)) ADD_FAILURE() << problem;
    EXPECT_EQ(rows_not_read_back(file, 10, run.rows10), 0u);
    EXPECT_EQ(rows_not_read_back(file, 12, run.rows12), 0u);
  }
  write_synthetic(direct, run, "NQE", 100000);
  EXPECT_TRUE(same_bytes(path, direct));
}

}  // namespace
}  // namespace bdt::hbook::test
