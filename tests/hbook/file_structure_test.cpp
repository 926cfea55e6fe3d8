// Files for which no reference bytes are kept: checked through an
// independent reader for the structure every RZ file must have, for the
// record and extension counts the real library produced for the same row
// counts, and by reading every row back bit for bit.
#include "file_structure.h"

#include <gtest/gtest.h>

#include <ostream>

#include "format/file_format.h"
#include "synthetic_run.h"

namespace bdt::hbook::test {
namespace {

struct SizeCase {
  const char* name;
  SyntheticRun run;
  // Measured on files of the real library with these row counts. The count
  // of records and extensions does not depend on how the rows interleave.
  uint32_t records;
  uint32_t extensions;
  int32_t header_cycle;  // HROUT's cycle: 1 if never flushed or if the old
                         // header was deleted (directory beyond 65,536 words)
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FileOfSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileOfSize, HasTheRealLibrarysShapeAndEveryRow) {
  const SizeCase& c = GetParam();
  ScratchDir scratch;
  const std::string path = scratch.file("trelvander.ntp");
  const int32_t icycle = write_synthetic(path, c.run);
  const ntp::NtupleFile file = ntp::NtupleFile::open(path);
  EXPECT_EQ(file.record_count(), c.records);
  EXPECT_EQ(file.directory().directory_records().size(), 2 + c.extensions);
  EXPECT_EQ(file.format_version(), 0u);
  EXPECT_EQ(icycle, c.header_cycle);
  for (const std::string& problem : structure_problems(file)) ADD_FAILURE() << problem;
  EXPECT_EQ(ntuple(file, 10).header.cycle, static_cast<uint32_t>(c.header_cycle));
  EXPECT_EQ(rows_not_read_back(file, 10, c.run.rows10), 0u);
  EXPECT_EQ(rows_not_read_back(file, 12, c.run.rows12), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    RealLibrarySizes, FileOfSize,
    ::testing::Values(SizeCase{"empty", {0, 0, 1}, 6, 0, 1},
                      // Buffers exactly full are not written until the next row arrives.
                      SizeCase{"buffers_full", {256, 170, 1}, 6, 0, 1},
                      SizeCase{"first_flush", {257, 171, 1}, 8, 0, 2},
                      SizeCase{"many_buffers", {550, 15000, 10}, 97, 0, 2},
                      SizeCase{"extensions", {840, 80000, 40}, 487, 3, 2},
                      SizeCase{"object_ends_on_record_end", {300, 109131, 3}, 659, 4, 2},
                      SizeCase{"forty_extensions", {2200, 1000000, 100}, 5999, 40, 2},
                      // The directory passes 65,536 words: HROUT deletes each header's
                      // first cycle and writes the final header as a new key.
                      SizeCase{"directory_beyond_64k_words", {20000, 2000000, 100}, 12056, 81, 1}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::hbook::test

namespace bdt::hbook::test {
namespace {

// Objects ending exactly on a record's last word change where RZ puts the
// next object (always at word 1 of a new record) and, after a continuation
// record, make it forget the current record. Row counts come from object
// lengths modulo 1024: buffers 1039 (ID 10) / 1035 (ID 12), first headers
// 60 / 64, full headers 1114 / 1118.
struct RecordEndCase {
  const char* name;
  SyntheticRun run;
  int32_t key_id, key_number;  // the object that ends on word 1024
  uint32_t cycle;
  bool in_continuation;  // ... of a continuation record
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const RecordEndCase& c, std::ostream* os) { *os << c.name; }

class ObjectEndingARecord : public ::testing::TestWithParam<RecordEndCase> {};

TEST_P(ObjectEndingARecord, IsFollowedByAFreshRecord) {
  const RecordEndCase& c = GetParam();
  ScratchDir scratch;
  const std::string path = scratch.file("trelvander.ntp");
  write_synthetic(path, c.run);
  const ntp::NtupleFile file = ntp::NtupleFile::open(path);
  const std::vector<Cycle> cycles = all_cycles(file);
  const Cycle* ending = nullptr;
  for (const Cycle& cy : cycles) {
    if (cy.key_id == c.key_id && cy.key_number == c.key_number && cy.at.cycle == c.cycle) {
      ending = &cy;
    }
  }
  ASSERT_NE(ending, nullptr);
  const uint32_t first_part = format::kPastRecordEnd - ending->at.first_word;
  if (c.in_continuation) {
    ASSERT_GT(ending->at.length, first_part);
    EXPECT_EQ((ending->at.length - first_part) % format::kRecordWords, 0u);
  } else {
    EXPECT_EQ(ending->at.length, first_part);
  }
  // The placement after it (and words 18..20 when it is the last object)
  // is part of the structure check.
  for (const std::string& problem : structure_problems(file)) ADD_FAILURE() << problem;
  EXPECT_EQ(rows_not_read_back(file, 10, c.run.rows10), 0u);
  EXPECT_EQ(rows_not_read_back(file, 12, c.run.rows12), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, ObjectEndingARecord,
    ::testing::Values(
        // 1015 buffers of ID 10 put ID 12's first header at words 961..1024.
        RecordEndCase{"first_record", {1015 * 256 + 1, 171, 1}, 12, 0, 1, false},
        // 1099 + 1035*831 words: buffer 832 of ID 12 ends a continuation record.
        RecordEndCase{"continuation_record", {0, 832 * 170 + 1, 1}, 12, 832, 1, true},
        // 536 buffers: the final header of ID 12 ends the file's last record.
        RecordEndCase{"last_object_of_the_file", {0, 536 * 170 + 1, 1}, 12, 0, 2, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::hbook::test

namespace bdt::hbook::test {
namespace {

TEST(DirectoryBeyond64kWords, DeletesTheNewestKeyToo) {
  // ID 10's first flush is the last write before HROUT, so the header key
  // it deletes is the last key and its cycle the newest entry: RZ then
  // simply drops both, leaving their words in the free area.
  ScratchDir scratch;
  const std::string path = scratch.file("trelvander.ntp");
  const SyntheticRun run{257, 1700000, 1, true};
  EXPECT_EQ(write_synthetic(path, run), 1);
  const ntp::NtupleFile file = ntp::NtupleFile::open(path);
  EXPECT_GT(file.directory().word(format::kDirLe), format::kSixteenBitDirectoryEnd);
  for (const std::string& problem : structure_problems(file)) ADD_FAILURE() << problem;
  EXPECT_EQ(ntuple(file, 10).header.cycle, 1u);
  EXPECT_EQ(ntuple(file, 12).header.cycle, 1u);
  EXPECT_EQ(rows_not_read_back(file, 10, run.rows10), 0u);
  EXPECT_EQ(rows_not_read_back(file, 12, run.rows12), 0u);
}

}  // namespace
}  // namespace bdt::hbook::test
