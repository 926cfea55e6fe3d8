// The full-size run linked against the real packlib (a minute): the same
// file as the program linked with the bundled layer, every row read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/packlib_run.h"

namespace bdt::test {
namespace {

TEST(PackLibFullSize, WritesTheBundledLayersFileAndKeepsEveryRow) {
  ScratchDir dir;
  generate(dir, 7, 1000, 89, 55000, 55000);
  const auto bundled = run_pinned(Backend::bundled, dir.path());
  ASSERT_EQ(bundled.status, 0) << bundled.err;
  const std::string bundled_file = dir.read("trelvander.ntp");
  const auto packlib = run_pinned(Backend::packlib, dir.path());
  ASSERT_EQ(packlib.status, 0) << packlib.err;
  EXPECT_TRUE(without_library_lines(packlib.out) == bundled.out) << "the reports differ";
  EXPECT_TRUE(dir.read("trelvander.ntp") == bundled_file) << "the files differ";
  expect_read_back_whole(dir.file("trelvander.ntp"), 1000, 110000);
}

}  // namespace
}  // namespace bdt::test
