// Outputs that cannot be written. The ntuple file: the run goes on to the
// end (the whole report on standard output), then one line on standard
// error names the file and the system's reason, and the status is 2; a
// previous file of that name is left as it was. The report itself: the
// status is 2, and the previous file is kept as well.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_run.h"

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

void expect_run_went_on(const test::ProgramResult& r, const std::string& message) {
  ASSERT_LT(r.status, 128) << "ended by a signal\n" << r.err;
  EXPECT_EQ(r.status, kOutputFailure) << r.err;
  EXPECT_EQ(r.out, test::reference_run().out);
  EXPECT_EQ(test::line_count(r.err), 1) << r.err;
  EXPECT_THAT(r.err, ::testing::MatchesRegex(message + "\n"));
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

TEST(OutputFaults, NtupleFileThatCannotBeWritten) {
  const OutputFault cases[] = {
      {"the name is taken by a directory",
       [](const ExampleDir& d) { fs::create_directory(d.file(kNtuple)); }, "",
       "bdteval: cannot write trelvander\\.ntp: Is a directory"},
      // A pipe cannot take a file written with seeks, and opening one
      // could wait for a reader: refused, nothing opened.
      {"the name is taken by a named pipe",
       [](const ExampleDir& d) { ASSERT_EQ(mkfifo(d.file(kNtuple).c_str(), 0644), 0); }, "",
       "bdteval: cannot write trelvander\\.ntp: it is a named pipe, and the file is written "
       "with seeks: it must be a regular file"},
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
  const std::string unprivileged = test::unprivileged_setup();
  if (unprivileged.empty()) GTEST_SKIP() << test::kNoUnprivilegedRun;
  ExampleDir dir;
  ASSERT_TRUE(test::give_to_unprivileged_user(dir.path()));
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  expect_run_went_on(test::run_bdteval(dir.path(), unprivileged),
                     "bdteval: cannot write trelvander\\.ntp: no permission to create a file in " +
                         dir.path() +
                         " \\(the run writes its file there first: it needs write permission "
                         "on the directory\\)");
}

// A folder marked append-only (chattr +a), or its attribute set on the
// folder while the run goes on. Setting it needs root and a file system
// that has the attribute.
class AppendOnlyDir : public ExampleDir {
 public:
  bool mark() { return std::system(("chattr +a '" + path() + "' 2>/dev/null").c_str()) == 0; }
  ~AppendOnlyDir() { (void)std::system(("chattr -a '" + path() + "' 2>/dev/null").c_str()); }
};

// Nothing made there could ever take the final name: refused before any
// file is made, so nothing is left behind.
TEST(OutputFaults, AppendOnlyDirectory) {
  AppendOnlyDir dir;
  dir.write(kNtuple, "the previous result\n");
  if (!dir.mark()) GTEST_SKIP() << "cannot set the append-only attribute here";
  expect_run_went_on(test::run_bdteval(dir.path()),
                     "bdteval: cannot write trelvander\\.ntp: " + dir.path() +
                         " is append-only \\(chattr \\+a\\): a file made there cannot be "
                         "renamed to trelvander\\.ntp");
  EXPECT_EQ(dir.read(kNtuple), "the previous result\n");
  EXPECT_EQ(other_files(dir), std::vector<std::string>{kNtuple});
}

// Made append-only after the run made its file: the rename fails, and so
// does the removal. The file left behind is emptied and named.
TEST(OutputFaults, DirectoryMadeAppendOnlyWhileTheRunGoesOn) {
  AppendOnlyDir dir;
  test::StartedRun run(dir.path(), true);
  const std::string temporary = test::wait_for_temporary(dir.path(), run);
  ASSERT_FALSE(temporary.empty()) << "the run ended before it created its file";
  if (!dir.mark()) {
    run.finish();
    GTEST_SKIP() << "cannot set the append-only attribute here";
  }
  const auto r = run.finish();
  EXPECT_EQ(r.status, kOutputFailure) << r.err;
  EXPECT_EQ(r.err,
            "bdteval: cannot replace trelvander.ntp: Operation not permitted\n"
            "bdteval: cannot remove " +
                temporary + ": Operation not permitted; it is left behind, emptied\n");
  EXPECT_EQ(fs::file_size(dir.file(temporary)), 0u);
  EXPECT_FALSE(fs::exists(dir.file(kNtuple)));
}

// The report goes to a pipe the test does not read yet, so the run stops
// early in its scoring, its file created. Then the directory goes away,
// with the file in it, and the run writes the whole file into an inode
// that no name leads to: a lost file, which must not pass for a written one.
TEST(OutputFaults, DirectoryRemovedWhileTheRunGoesOn) {
  ExampleDir dir;
  test::StartedRun run(dir.path(), true);
  const std::string temporary = test::wait_for_temporary(dir.path(), run);
  ASSERT_FALSE(temporary.empty()) << "the run ended before it created its file";
  // The library opens the file by its name once more right after the run
  // made it: the folder goes once both are open, or the library's open
  // would fail instead (the real library says so on standard output).
  while (run.descriptors_on(dir.file(temporary)) < 2)
    ASSERT_TRUE(run.running()) << "the run ended before the library opened its file";
  for (std::error_code ec; fs::exists(dir.path());) fs::remove_all(dir.path(), ec);

  const auto r = run.finish();
  ASSERT_LT(r.status, 128) << "ended by a signal\n" << r.err;
  EXPECT_EQ(r.status, kOutputFailure) << r.err;
  EXPECT_EQ(r.out, test::reference_run().out);
  EXPECT_EQ(test::line_count(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(temporary), std::string::npos) << r.err;
}

// A report that cannot be written fails the run as its file would: the
// run goes on to its end, says so once, and leaves no ntuple file.
TEST(ReportFaults, ReportThatCannotBeWritten) {
  const struct {
    const char* what;
    const char* shell_setup;
    const char* message;
  } cases[] = {
      {"a full disk", "exec >/dev/full", "No space left on device"},
      // A closed descriptor 1 must not become the ntuple file's either.
      {"standard output closed", "exec >&-", "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExampleDir dir;
    const auto r = test::run_bdteval(dir.path(), c.shell_setup);
    EXPECT_EQ(r.status, kOutputFailure);
    EXPECT_EQ(r.err, std::string("bdteval: cannot write the report to standard output: ") +
                         c.message + "\n");
    EXPECT_TRUE(other_files(dir).empty());
  }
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
