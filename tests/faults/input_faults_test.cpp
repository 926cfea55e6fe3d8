// Input files that cannot be read, or that are not text at all: one line
// on standard error naming the file and what is wrong with it, the
// input-failure status, no crash, and the report only as far as it got.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/faults/fault_run.h"

namespace bdt::test {
namespace {

namespace fs = std::filesystem;
using test::ExampleDir;

constexpr int kInputFailure = 1;

struct InputFault {
  const char* what;
  const char* file;  // the input that is broken
  std::function<void(const ExampleDir&, const std::string& path)> damage;
  const char* message;  // the whole diagnostic, or its start when it ends in "..."
};

void replace_with_directory(const ExampleDir&, const std::string& path) {
  fs::remove(path);
  fs::create_directory(path);
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void check_outcome(const InputFault& c, const test::ProgramResult& r) {
  SCOPED_TRACE(c.what);
  ASSERT_LT(r.status, 128) << "ended by a signal\n" << r.err;
  EXPECT_EQ(r.status, kInputFailure) << r.err;
  EXPECT_EQ(test::line_count(r.err), 1) << r.err;
  std::string expected = std::string("bdteval: ") + c.message;
  if (expected.ends_with("...")) {
    expected.resize(expected.size() - 3);
    EXPECT_EQ(r.err.substr(0, expected.size()), expected) << r.err;
  } else {
    EXPECT_EQ(r.err, expected + "\n");
  }
  for (const char ch : r.err)
    EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << "unprintable byte in " << r.err;
  // The events are read first: a broken model still leaves their count line.
  const std::string& full = test::reference_run().out;
  const std::string count_line = full.substr(0, full.find('\n') + 1);
  EXPECT_EQ(r.out, std::string(c.file) == "treeindex.dat" ? count_line : "");
}

TEST(InputFaults, UnusableFileGivesOneLineAndStatus1) {
  const std::string program = test::read_file(BDTEVAL_BIN);
  const InputFault cases[] = {
      {"model is a directory", "treeindex.dat", replace_with_directory,
       "cannot read treeindex.dat: Is a directory"},
      {"events are a directory", "test.dat", replace_with_directory,
       "cannot read test.dat: Is a directory"},
      {"model is a dangling symbolic link", "treeindex.dat",
       [](const ExampleDir& d, const std::string& path) {
         fs::remove(path);
         fs::create_symlink(d.file("gone/treeindex.dat"), path);
       },
       "cannot open treeindex.dat: No such file or directory"},
      {"events are a symbolic link to itself", "test.dat",
       [](const ExampleDir&, const std::string& path) {
         fs::remove(path);
         fs::create_symlink("test.dat", path);
       },
       "cannot open test.dat: Too many levels of symbolic links"},
      {"model is a program", "treeindex.dat",
       [&](const ExampleDir&, const std::string& path) { write_bytes(path, program); },
       "treeindex.dat, line 1, field 1 (columns 2-11) of the header line: found \"ELF..."},
      {"events are a program", "test.dat",
       [&](const ExampleDir&, const std::string& path) { write_bytes(path, program); },
       "test.dat, line 1, signal count: found \"\\x7fELF..."},
      {"model is zero bytes", "treeindex.dat",
       [](const ExampleDir&, const std::string& path) {
         write_bytes(path, std::string(65536, '\0'));
       },
       "treeindex.dat, line 1, field 1 (columns 2-11) of the header line: found \"\\x00..."},
      {"events are one endless number", "test.dat",
       [](const ExampleDir&, const std::string& path) {
         write_bytes(path, std::string(3 << 20, '7'));
       },
       "test.dat, line 1, signal count: found \"777777777777..."},
      {"model is an endless device", "treeindex.dat",
       [](const ExampleDir&, const std::string& path) {
         fs::remove(path);
         fs::create_symlink("/dev/zero", path);
       },
       "treeindex.dat, line 1, field 1 (columns 2-11) of the header line: found \"\\x00..."},
      {"model is one endless blank line", "treeindex.dat",
       [](const ExampleDir&, const std::string& path) {
         write_bytes(path, std::string(3 << 20, ' '));
       },
       "treeindex.dat, line 1: the line goes on beyond 4096 bytes, far more than the header line "
       "needs"},
  };
  for (const InputFault& c : cases) {
    ExampleDir dir;
    c.damage(dir, dir.file(c.file));
    check_outcome(c, test::run_bdteval(dir.path()));
  }
}

// Run as a user the permissions bind (nobody, for root), in a folder that
// user owns, so that only the file made unreadable is out of reach.
TEST(InputFaults, FileWithoutReadPermission) {
  const std::string unprivileged = test::unprivileged_setup();
  if (unprivileged.empty()) GTEST_SKIP() << test::kNoUnprivilegedRun;
  for (const char* file : {"treeindex.dat", "test.dat"}) {
    ExampleDir dir;
    ASSERT_TRUE(test::give_to_unprivileged_user(dir.path()));
    ASSERT_EQ(chmod(dir.file(file).c_str(), 0), 0);
    const std::string message = std::string("cannot open ") + file + ": Permission denied";
    check_outcome({"unreadable", file, nullptr, message.c_str()},
                  test::run_bdteval(dir.path(), unprivileged));
  }
}

}  // namespace
}  // namespace bdt::test
