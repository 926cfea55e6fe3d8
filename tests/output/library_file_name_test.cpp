// The names the HBOOK library is given: kept when it keeps them, otherwise
// the descriptor's path, which leads to the same file.
#include "output/library_file_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

// Checks a table of names against name_the_library_opens: capitals become lower case, trailing
// blanks go, and 300 characters are cut to 255. The second test uses the same function to show
// that the name handed over survives that handling.
TEST(LibraryFileName, TheLibrarysOwnHandlingOfNames) {
  const std::string long_name(300, 'a');
  const struct {
    std::string given, opened;
  } cases[] = {
      {"trelvander.ntp.tmp-a1b2c3", "trelvander.ntp.tmp-a1b2c3"},
      {"trelvander.ntp.tmp-DxvFJ5", "trelvander.ntp.tmp-dxvfj5"},
      {"Runs/Out.ntp", "runs/out.ntp"},
      {"out.ntp  ", "out.ntp"},
      {" lead/x$Y~.ntp", " lead/x$y~.ntp"},
      {long_name, long_name.substr(0, 255)},
  };
  for (const auto& c : cases) EXPECT_EQ(name_the_library_opens(c.given), c.opened) << c.given;
}

TEST(LibraryFileName, ANameTheLibraryWouldChangeIsHandedOverByDescriptor) {
  ScratchDir dir;
  dir.write("Out.ntp", "");
  const int fd = ::open(dir.file("Out.ntp").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // This name passes through unchanged, so it comes back as given, whatever the descriptor refers
  // to.
  EXPECT_EQ(name_for_the_library("out.ntp", fd), "out.ntp");
  const std::string name = name_for_the_library(dir.file("Out.ntp"), fd);
  // The replacement must itself be a name the library leaves alone.
  EXPECT_EQ(name_the_library_opens(name), name);
  struct stat by_name {
  }, by_descriptor{};
  ASSERT_EQ(::stat(name.c_str(), &by_name), 0) << name;
  ASSERT_EQ(::fstat(fd, &by_descriptor), 0);
  // Equal inode numbers show that the path leads to the open file.
  EXPECT_EQ(by_name.st_ino, by_descriptor.st_ino);
  ::close(fd);
}

}  // namespace
}  // namespace bdt::test
