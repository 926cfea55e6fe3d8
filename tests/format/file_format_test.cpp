// The format's named words and values, read straight from files the real
// library wrote: the default layout (golden/) and the extended one
// (golden-qe/). Only record 2 is decoded, by hand, so a wrong constant
// cannot hide behind the reader or the writer that both use it.
#include "format/file_format.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "format/big_endian.h"

namespace bdt::format {
namespace {

// Holds the whole file in memory. A file that cannot be opened leaves it empty, so records() is 0
// and the test's first assertion fails.
class FirstDirectoryRecord {
 public:
  explicit FirstDirectoryRecord(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    bytes_.resize(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) bytes_[i] = static_cast<std::byte>(chars[i]);
  }
  size_t records() const { return bytes_.size() / kRecordBytes; }
  // Word w (1-based) of record r, converted from disk order.
  uint32_t word(uint32_t record, uint32_t w) const {
    // Both numbers count from 1: word 3 of record 2 starts at byte kRecordBytes + 8. A word number
    // beyond kRecordWords runs on into the next record of the file, and at() throws if the offset
    // is past the end.
    return load_big_endian(&bytes_.at((record - 1) * size_t{kRecordBytes} + (w - 1) * 4));
  }
  uint32_t dir(uint32_t w) const { return word(kFirstDirectoryRecord, w); }

 private:
  std::vector<std::byte> bytes_;
};

struct LayoutCase {
  const char* file;
  uint32_t quota;
  uint32_t version;
  uint32_t directory_records;  // NRD of the finished file
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.file; }

class DirectoryHeader : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DirectoryHeader, HasTheNamedWordsAndValues) {
  const LayoutCase& c = GetParam();
  const FirstDirectoryRecord f(std::string(BDTEVAL_FIXTURES_DIR) + "/" + c.file);
  ASSERT_GE(f.records(), 6u);
  for (uint32_t w = 1; w <= kRecordWords; ++w) ASSERT_EQ(f.word(kLockRecord, w), 0u) << w;
  for (uint32_t i = 0; i < kDirNameWords; ++i) {
    EXPECT_EQ(f.dir(kDirName + i), kTopDirectoryName[i]);
  }
  EXPECT_EQ(f.dir(kDirPassword), kBlankWord);
  EXPECT_EQ(f.dir(kDirModes), kTopDirectoryModes);
  EXPECT_EQ(f.dir(kDirQuota), c.quota);
  // One less than the file's records, as the lock record is not counted.
  EXPECT_EQ(f.dir(kDirRecordsUsed), f.records() - 1);
  EXPECT_EQ(f.dir(kDirFormatVersion), c.version);
  // Ld holds the word number at which the count of directory records stands; the list of those
  // records follows it, starting with record 2.
  EXPECT_EQ(f.dir(kDirLd), kDirNrd);
  EXPECT_EQ(f.dir(kDirNrd), c.directory_records);
  EXPECT_EQ(f.dir(kDirNrd + 1), kFirstDirectoryRecord);
  EXPECT_EQ(f.dir(kDirLe), kRecordWords * c.directory_records);
  // One less than the distance between the two: Lf 100 and Lc 110 would give 9.
  EXPECT_EQ(f.dir(kDirFreeWords), f.dir(kDirLc) - f.dir(kDirLf) - 1);
  // Lf is the word just past the last key entry.
  EXPECT_EQ(f.dir(kDirLf), f.dir(kDirLk) + kKeyEntryWords * f.dir(kDirKeyCount));
  // Cycle entries fill Lc to Le, both included, hence the 1; they must divide into whole entries
  // of this format's length.
  EXPECT_EQ((f.dir(kDirLe) + 1 - f.dir(kDirLc)) % cycle_words(c.version), 0u);
  EXPECT_EQ(f.dir(kDirWordsPerKey), kWordsPerKey);
  EXPECT_EQ(f.dir(kDirKeyTypes), kKeyTypesBothInteger);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.dir(kDirKeyTags + i), kKeyTags[i]);
  // Block B; its bitmap marks records 2 up to the last one.
  const uint32_t lb = f.dir(kDirLb);
  // Block B follows the record list directly: with 2 directory records the list ends at kDirNrd +
  // 2 and B starts at kDirNrd + 3.
  EXPECT_EQ(lb, kDirNrd + c.directory_records + 1);
  // One bit for each record of the quota, rounded up to whole words: 100000 gives 99999 / 32 + 1 =
  // 3125.
  EXPECT_EQ(f.dir(lb + kBlockBitmapWords), (c.quota - 1) / 32 + 1);
  EXPECT_EQ(f.dir(lb + kBlockRecordLength), kRecordWords);
  EXPECT_EQ(f.dir(lb + kBlockCreated), f.dir(kDirCreated));
  const uint32_t last = static_cast<uint32_t>(f.records());
  // Tests both sides of each edge of the used range: the bits of the lock record and of last + 1
  // must be clear, the two between them set.
  for (uint32_t r : {kLockRecord, kFirstDirectoryRecord, last, last + 1}) {
    const uint32_t bits = f.dir(lb + kBlockBitmap + bitmap_word_of(r));
    EXPECT_EQ((bits & bitmap_bit_of(r)) != 0, r >= kFirstDirectoryRecord && r <= last) << r;
  }
}

// Test names cannot contain the slashes of the paths, so the version names each case; a second
// case of the same kind would need another name.
INSTANTIATE_TEST_SUITE_P(
    ReferenceFiles, DirectoryHeader,
    ::testing::Values(LayoutCase{"golden/worked_example/trelvander.ntp", kDefaultQuota,
                                 kFormatDefault, 2},
                      LayoutCase{"golden-qe/tiny/trelvander.ntp", 100000, kFormatExtended, 4}),
    [](const auto& c) { return std::string(c.param.version == 0 ? "default" : "extended"); });

TEST(BankNames, AreTheirCharactersInReadingOrder) {
  const unsigned char hidn[4] = {'H', 'I', 'D', 'N'};
  EXPECT_EQ(load_big_endian(reinterpret_cast<const std::byte*>(hidn)), kHidn);
  // Spelled as ASCII codes, first letter in the highest byte: 0x48 is H and 0x4E is N.
  EXPECT_EQ(kHcon, 0x48434F4Eu);
  EXPECT_EQ(kHlim, 0x484C494Du);
}

}  // namespace
}  // namespace bdt::format
