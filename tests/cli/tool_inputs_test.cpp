// What the file readers do with a path that is not a regular file: refuse
// it at once with one line naming the file and what it is, status 1. A FIFO
// must not be waited on (opening it for reading blocks until a writer comes),
// so every call runs under `timeout`: a hang shows as status 124. And what
// every reader does with a damaged file: refuse it as damaged, status 1,
// whatever it was asked for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "format/file_format.h"
#include "tests/ntpread/file_image.h"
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

// One changed word each, as a disk or a copy damages a file: every part
// still reads on its own, but two facts that must agree do not.
struct Damage {
  const char* name;
  void (*apply)(ntp::test::FileImage&);
  const char* message;  // after "PROGRAM: FILE: damaged file: "
};

const Damage damages[] = {
    {"EntriesOfTheHeaderChanged",
     [](ntp::test::FileImage& f) { f.set_bank_word(12, 0, "HIDN", format::kHidnEntries, 20050); },
     "ntuple 12: its header counts 20050 rows, 117 row buffers of 170 and 160 in the header's "
     "buffer, but that buffer is filled up to word 661 (110 rows of 6)"},
    {"ThirdRecordZeroed",
     [](ntp::test::FileImage& f) {
       for (uint64_t off = 2 * format::kRecordBytes; off < 3 * format::kRecordBytes; off += 4) {
         f.set_word_at(off, 0);
       }
     },
     "key (0,0) at directory word 1044 has no cycle"},
    {"KeyIdFlipped",
     [](ntp::test::FileImage& f) {
       f.set_dir(f.key_entry(10, 0) + format::kKeyId, 10 ^ (1u << 25));
     },
     "the header of ntuple 33554442 holds the header bank of ntuple 10"},
};

struct Reader {
  const char* name;
  const char* program;
  std::vector<std::string> args_after_file;
};

const Reader readers[] = {
    {"NtpdumpListing", "ntpdump", {}},
    {"NtpdumpRows", "ntpdump", {"12"}},
    {"NtpdumpSalvage", "ntpdump", {"--salvage"}},
    {"Ntpsummary", "ntpsummary", {}},
    {"Ntpplot", "ntpplot", {}},
};

class DamagedFile : public ::testing::TestWithParam<std::tuple<Damage, Reader>> {};

TEST_P(DamagedFile, IsRefusedAsDamagedByEveryReader) {
  const auto& [damage, reader] = GetParam();
  if (path_of(reader.program).empty()) GTEST_SKIP() << reader.program << " is not built";
  test::ScratchDir dir;
  ntp::test::FileImage image(std::string(BDTEVAL_GOLDEN_DIR) + "/gen_2000x100/trelvander.ntp");
  damage.apply(image);
  const std::string path = dir.file("damaged.ntp");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.bytes().data()),
             static_cast<std::streamsize>(image.bytes().size()));
  std::vector<std::string> argv = {"timeout", "20", path_of(reader.program), path};
  argv.insert(argv.end(), reader.args_after_file.begin(), reader.args_after_file.end());
  const test::ProgramResult r = test::run_program(argv, dir.path(), {}, "/dev/null");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err,
            std::string(reader.program) + ": " + path + ": damaged file: " + damage.message + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("bdteval-performance.png")));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile,
                         ::testing::Combine(::testing::ValuesIn(damages),
                                            ::testing::ValuesIn(readers)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace bdt
