// What the file readers do with a path that is not a regular file: refuse
// it at once with one line naming the file and what it is, status 1. A FIFO
// must not be waited on (opening it for reading blocks until a writer comes),
// so every call runs under `timeout`: a hang shows as status 124.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

std::string path_of(const std::string& program) {
  if (program == "ntpdump") return NTPDUMP_EXE;
  if (program == "ntpsummary") return NTPSUMMARY_EXE;
  return NTPPLOT_EXE;
}

struct NotRegular {
  const char* name;
  const char* program;
  const char* path;       // "FIFO" and "DIR" stand for ones made in the test's folder
  const char* extra_arg;  // nullptr for none
  const char* kind;       // what the message calls it
};

void PrintTo(const NotRegular& c, std::ostream* os) { *os << c.name; }

class NotRegularFile : public ::testing::TestWithParam<NotRegular> {};

TEST_P(NotRegularFile, IsRefusedAtOnceWithOneLine) {
  const NotRegular& c = GetParam();
  if (path_of(c.program).empty()) GTEST_SKIP() << c.program << " is not built";
  test::ScratchDir dir;
  std::string path = c.path;
  if (path == "FIFO") {
    path = dir.file("f.ntp");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else if (path == "DIR") {
    path = dir.path();
  }
  std::vector<std::string> argv = {"timeout", "20", path_of(c.program), path};
  if (c.extra_arg != nullptr) argv.push_back(c.extra_arg);
  const test::ProgramResult r = test::run_program(argv, dir.path(), {}, "/dev/null");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err,
            std::string(c.program) + ": " + path + ": not a regular file but " + c.kind + "\n");
  if (std::string(c.program) == "ntpdump") { EXPECT_EQ(r.out, ""); }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotRegularFile,
    ::testing::Values(
        NotRegular{"NtpdumpListsFifo", "ntpdump", "FIFO", nullptr, "a FIFO (named pipe)"},
        NotRegular{"NtpdumpRowsOfFifo", "ntpdump", "FIFO", "12", "a FIFO (named pipe)"},
        NotRegular{"NtpdumpSalvageFifo", "ntpdump", "FIFO", "--salvage", "a FIFO (named pipe)"},
        NotRegular{"NtpdumpDirectory", "ntpdump", "DIR", nullptr, "a directory"},
        NotRegular{"NtpdumpDevNull", "ntpdump", "/dev/null", "10", "a character device"},
        NotRegular{"NtpsummaryFifo", "ntpsummary", "FIFO", nullptr, "a FIFO (named pipe)"},
        NotRegular{"NtpsummaryDevNull", "ntpsummary", "/dev/null", nullptr, "a character device"},
        NotRegular{"NtpplotFifo", "ntpplot", "FIFO", nullptr, "a FIFO (named pipe)"},
        NotRegular{"NtpplotDirectory", "ntpplot", "DIR", nullptr, "a directory"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt
