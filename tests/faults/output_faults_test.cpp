// Outputs that cannot be written. The ntuple file: the run goes on to the
// end (the whole report on standard output), then one line on standard
// error names the file and the system's reason, and the status is 2; a
// previous file of that name is left as it was. The report itself: the
// ntuple file is still written, the status is 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/faults/fault_run.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::test {
namespace {

namespace fs = std::filesystem;
using test::ExampleDir;

constexpr int kOutputFailure = 2;
constexpr const char* kNtuple = "trelvander.ntp";

struct OutputFault {
  const char* what;
  std::function<void(const ExampleDir&)> setup;
  std::string shell_setup;
  const char* message;  // the diagnostic, as an extended regular expression
};

void expect_run_went_on(const test::ProgramResult& r, const char* message) {
  ASSERT_LT(r.status, 128) << "ended by a signal\n" << r.err;
  EXPECT_EQ(r.status, kOutputFailure) << r.err;
  EXPECT_EQ(r.out, test::reference_run().out);
  EXPECT_EQ(test::line_count(r.err), 1) << r.err;
  EXPECT_THAT(r.err, ::testing::MatchesRegex(std::string(message) + "\n"));
}

// Names in the folder besides the inputs.
std::vector<std::string> other_files(const test::ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "test.dat" && name != "treeindex.dat") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// (ID, entries) of every ntuple in the file.
std::vector<std::pair<int32_t, uint64_t>> listing(const std::string& path) {
  std::vector<std::pair<int32_t, uint64_t>> out;
  try {
    const auto file = ntp::NtupleFile::open(path);
    for (const auto& nt : file.ntuples()) out.emplace_back(nt.id, nt.entries);
  } catch (const ntp::Error& e) { ADD_FAILURE() << path << ": " << e.what(); }
  return out;
}

// The file the run wrote is whole: as long as the reference run's, with
// the same ntuples and rows, and none of the report's text in it.
void expect_complete_ntuple_file(const ExampleDir& dir) {
  const std::string written = dir.read(kNtuple);
  EXPECT_EQ(written.size(), test::reference_ntuple_file().size());
  EXPECT_EQ(written.find("TOTAL/SGNL/BKGD_test="), std::string::npos)
      << "the report went into the file";
  test::ScratchDir reference;
  reference.write(kNtuple, test::reference_ntuple_file());
  EXPECT_EQ(listing(dir.file(kNtuple)), listing(reference.file(kNtuple)));
}

TEST(OutputFaults, NtupleFileThatCannotBeWritten) {
  const OutputFault cases[] = {
      {"the name is taken by a directory",
       [](const ExampleDir& d) { fs::create_directory(d.file(kNtuple)); }, "",
       "bdteval: cannot write trelvander\\.ntp: Is a directory"},
      {"the name leads into a missing directory",
       [](const ExampleDir& d) { fs::create_symlink(d.file("gone/out.ntp"), d.file(kNtuple)); }, "",
       "bdteval: trelvander\\.ntp: cannot create /.*/gone/out\\.ntp\\.tmp-XXXXXX: "
       "No such file or directory"},
#ifndef BDTEVAL_PACKLIB
      // The bundled layer's own messages. The real library prints one line
      // per failed write itself and tells the program nothing: of these
      // runs, the check before the rename finds the second (its size,
      // tested below), and a device has no size to check.
      // A device is written in place: there is no file to keep.
      {"the disk is full",
       [](const ExampleDir& d) { fs::create_symlink("/dev/full", d.file(kNtuple)); }, "",
       "hbook: trelvander\\.ntp: cannot write: No space left on device"},
      // 256 blocks: 128 or 256 KiB, by the shell's unit; the report is
      // 52 KiB and the ntuple file 504 KiB, so the limit is met halfway.
      {"the file outgrows the size limit halfway", [](const ExampleDir&) {},
       "trap '' XFSZ; ulimit -f 256",
       "hbook: trelvander\\.ntp\\.tmp-[A-Za-z0-9]{6}: cannot write: File too large"},
#endif
  };
  for (const OutputFault& c : cases) {
    SCOPED_TRACE(c.what);
    ExampleDir dir;
    c.setup(dir);
    expect_run_went_on(test::run_bdteval(dir.path(), c.shell_setup), c.message);
  }
}

TEST(OutputFaults, SizeLimitIsMetWhileTheFileIsWritten) {
  // The limit is met at a write, long after the file was created: the
  // half-written file goes, the previous one stays.
  ExampleDir dir;
  const std::string previous = "the previous result\n";
  dir.write(kNtuple, previous);
  const auto r = test::run_bdteval(dir.path(), "trap '' XFSZ; ulimit -f 256");
  EXPECT_EQ(r.status, kOutputFailure);
#ifndef BDTEVAL_PACKLIB
  EXPECT_NE(r.err.find("cannot write: File too large"), std::string::npos) << r.err;
#else
  EXPECT_THAT(r.err,
              ::testing::ContainsRegex("\nbdteval: cannot replace trelvander\\.ntp: the HBOOK "
                                       "library wrote [0-9]+ bytes to trelvander\\.ntp\\.tmp-"
                                       "[a-z0-9]{6}, this run's file has 516096; the previous "
                                       "file is kept\n"));
#endif
  EXPECT_EQ(dir.read(kNtuple), previous);
  EXPECT_EQ(other_files(dir), std::vector<std::string>{kNtuple});
}

TEST(OutputFaults, DirectoryWithoutWritePermission) {
  if (test::running_as_root()) GTEST_SKIP() << "permissions do not bind root";
  ExampleDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  expect_run_went_on(test::run_bdteval(dir.path()),
                     "bdteval: trelvander\\.ntp: cannot create trelvander\\.ntp\\.tmp-XXXXXX: "
                     "Permission denied");
}

// The report goes to a pipe the test does not read yet, so the run stops
// early in its scoring, its file created. Then the directory goes away,
// with the file in it, and the run writes the whole file into an inode
// that no name leads to: a lost file, which must not pass for a written one.
TEST(OutputFaults, DirectoryRemovedWhileTheRunGoesOn) {
  ExampleDir dir;
  test::StartedRun run(dir.path(), true);
  std::string temporary;
  while (temporary.empty()) {
    ASSERT_TRUE(run.running()) << "the run ended before it created its file";
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("trelvander.ntp.tmp-")) temporary = name;
    }
  }
  // The run may open the file by its name once more right after it made
  // it (the library's open), creating it again: remove until all is gone.
  for (std::error_code ec; fs::exists(dir.path());) fs::remove_all(dir.path(), ec);

  const auto r = run.finish();
  ASSERT_LT(r.status, 128) << "ended by a signal\n" << r.err;
  EXPECT_EQ(r.status, kOutputFailure) << r.err;
  EXPECT_EQ(r.out, test::reference_run().out);
  EXPECT_EQ(test::line_count(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(temporary), std::string::npos) << r.err;
}

TEST(ReportFaults, StandardOutputOnAFullDisk) {
  ExampleDir dir;
  const auto r = test::run_bdteval(dir.path(), "exec >/dev/full");
  EXPECT_EQ(r.status, kOutputFailure);
  EXPECT_EQ(r.err,
            "bdteval: cannot write the report to standard output: No space left on device\n");
  expect_complete_ntuple_file(dir);
}

// A closed descriptor 1 must not become the ntuple file's descriptor, or
// the report would be written into the file.
TEST(ReportFaults, StandardOutputClosed) {
  ExampleDir dir;
  const auto r = test::run_bdteval(dir.path(), "exec >&-");
  EXPECT_EQ(r.status, kOutputFailure);
  EXPECT_EQ(r.err, "bdteval: cannot write the report to standard output: Bad file descriptor\n");
  expect_complete_ntuple_file(dir);
}

TEST(ReportFaults, StandardErrorClosedWhenTheInputFails) {
  ExampleDir dir;
  dir.write("treeindex.dat", " x\n");
  const auto r = test::run_bdteval(dir.path(), "exec 2>&-");
  EXPECT_EQ(r.status, 1);
  // The inputs come first: no ntuple file exists for the diagnostic to go to.
  EXPECT_FALSE(fs::exists(dir.file(kNtuple)));
  EXPECT_TRUE(other_files(dir).empty());
}

}  // namespace
}  // namespace bdt::test
