#include "output/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

constexpr uint64_t kPlanned = 8u << 20;

struct stat status_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST(FileReplacement, ReservedBlocksDoNotShowAndAreGivenBackWhenLessIsWritten) {
  ScratchDir dir;
  const std::string final_name = dir.file("out.ntp");
  dir.write("out.ntp", "previous run");
  const std::string temporary = begin_replacement(final_name, kPlanned);
  ASSERT_NE(temporary, final_name);
  // The library gets an empty new file, whatever was reserved for it.
  EXPECT_EQ(status_of(temporary).st_size, 0);
  EXPECT_EQ(read_file(final_name), "previous run");

  const std::string written(10000, 'x');
  write_bytes(temporary, written);
  ASSERT_TRUE(finish_replacement(true));
  const struct stat st = status_of(final_name);
  EXPECT_EQ(read_file(final_name), written);
  // No more blocks than the bytes written need (with one block of slack).
  EXPECT_LE(static_cast<uint64_t>(st.st_blocks) * 512,
            written.size() + static_cast<uint64_t>(st.st_blksize));
}

TEST(FileReplacement, AFileOfThePlannedSizeIsKeptWhole) {
  ScratchDir dir;
  const std::string final_name = dir.file("out.ntp");
  const std::string temporary = begin_replacement(final_name, 1u << 20);
  const std::string written(1u << 20, 'y');
  write_bytes(temporary, written);
  ASSERT_TRUE(finish_replacement(true));
  EXPECT_EQ(read_file(final_name), written);
}

TEST(FileReplacement, AnUnfinishedFileIsRemovedWithItsReservation) {
  ScratchDir dir;
  const std::string final_name = dir.file("out.ntp");
  dir.write("out.ntp", "previous run");
  const std::string temporary = begin_replacement(final_name, kPlanned);
  write_bytes(temporary, "partial");
  EXPECT_FALSE(finish_replacement(false));
  EXPECT_EQ(read_file(final_name), "previous run");
  struct stat st {};
  EXPECT_NE(::stat(temporary.c_str(), &st), 0);
}

// The HBOOK library lower-cases the name it is given: a temporary name is
// one it keeps, lower-case letters and digits after the final name.
TEST(FileReplacement, TemporaryNamesAreOnesTheLibraryKeeps) {
  ScratchDir dir;
  const InDirectory in(dir.path());  // its path may hold capitals
  const std::string final_name = "out.ntp";
  for (int run = 0; run < 20; ++run) {
    const std::string temporary = begin_replacement(final_name);
    ASSERT_EQ(temporary.size(), final_name.size() + 11) << temporary;
    EXPECT_EQ(temporary.substr(0, final_name.size() + 5), final_name + ".tmp-");
    for (const char c : temporary.substr(final_name.size() + 5))
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << temporary;
    EXPECT_FALSE(finish_replacement(false));
  }
}

}  // namespace
}  // namespace bdt::test
