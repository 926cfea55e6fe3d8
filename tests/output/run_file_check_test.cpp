// The check before the rename, on the files the real library wrote (the
// golden files pass as their runs' files) and on copies that are not.
#include "output/run_file_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "format/big_endian.h"
#include "format/file_format.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

namespace f = format;

// The fault found in `content` as the file of a run of `trees` x `events`.
std::string fault_of(const std::string& content, int32_t trees, int32_t events) {
  ScratchDir dir;
  dir.write("run.ntp", content);
  const int fd = ::open(dir.file("run.ntp").c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  const std::string fault = run_file_fault(fd, "run.ntp", plan_run_file(trees, events));
  ::close(fd);
  return fault;
}

std::string golden(const std::string& path) { return read_file(path + "/trelvander.ntp"); }

void set_directory_word(std::string& file, uint32_t w, uint32_t value) {
  const uint32_t disk = f::to_disk_order(value);
  file.replace(f::kRecordBytes + 4 * (w - 1), 4, reinterpret_cast<const char*>(&disk), 4);
}

TEST(RunFileCheck, TheLibrarysFilesAreTheirRunsFiles) {
  // gen_2000x100: 100 trees, 2000 events; gen_std: 30 trees, 500 events.
  EXPECT_EQ(fault_of(golden(BDTEVAL_GOLDEN_DIR "/gen_2000x100"), 100, 2000), "");
  EXPECT_EQ(fault_of(golden(BDTEVAL_GOLDEN_DIR "/gen_std"), 30, 500), "");
}

TEST(RunFileCheck, FindsWhatIsNotTheRunsFile) {
  const std::string file = golden(BDTEVAL_GOLDEN_DIR "/gen_std");
  std::string locked = file;
  locked[100] = 1;
  std::string renamed = file;
  set_directory_word(renamed, f::kDirName, f::kTopDirectoryName[1]);
  std::string extended = file;
  set_directory_word(extended, f::kDirFormatVersion, f::kFormatExtended);
  std::string miscounted = file;
  set_directory_word(miscounted, f::kDirRecordsUsed, 12);
  const struct {
    std::string content;
    int32_t trees, events;
    std::string fault;
  } cases[] = {
      {"", 30, 500, "the HBOOK library wrote no data to run.ntp"},
      {file.substr(0, file.size() - f::kRecordBytes), 30, 500,
       "the HBOOK library wrote 53248 bytes to run.ntp, this run's file has 57344"},
      {file, 100, 2000,
       "the HBOOK library wrote 57344 bytes to run.ntp, this run's file has 516096"},
      {locked, 30, 500, "run.ntp is not an RZ file: its record 1 is not the lock record"},
      {renamed, 30, 500,
       "run.ntp is not this run's file: its record 2 is not the header of the top directory RWN"},
      {extended, 30, 500,
       "run.ntp is not this run's file: its directory has a quota of 32000 records in format 1, "
       "this run's 32000 in format 0"},
      {miscounted, 30, 500,
       "run.ntp is not this run's file: its directory counts 13 records, the file has 14"},
  };
  for (const auto& c : cases) EXPECT_EQ(fault_of(c.content, c.trees, c.events), c.fault);
}

// Past the default quota the plan is the extended layout, and the file of
// the default one is not the run's.
TEST(RunFileCheck, HoldsTheFileToThePlannedLayout) {
  const RunFilePlan plan = plan_run_file(1000, 53112);
  ASSERT_TRUE(plan.extended_layout);
  std::string file(plan.bytes, '\0');
  const std::string head = golden(BDTEVAL_GOLDEN_DIR "/gen_std").substr(0, 2 * f::kRecordBytes);
  file.replace(0, head.size(), head);
  set_directory_word(file, f::kDirRecordsUsed, static_cast<uint32_t>(plan.bytes / 4096 - 1));
  EXPECT_EQ(fault_of(file, 1000, 53112),
            "run.ntp is not this run's file: its directory has a quota of 32000 records in "
            "format 0, this run's 100000 in format 1");
  set_directory_word(file, f::kDirQuota, f::kExtendedRunQuota);
  set_directory_word(file, f::kDirFormatVersion, f::kFormatExtended);
  EXPECT_EQ(fault_of(file, 1000, 53112), "");
}

}  // namespace
}  // namespace bdt::test
