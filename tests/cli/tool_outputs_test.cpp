// Every output of every tool is checked: standard output that does not
// arrive (/dev/full), and files on a full file system (a tmpfs of 64 KB,
// where the test may mount one), end with a message and a failure status,
// never with a report of success; a file that could not be written whole
// leaves the one before it as it was and no temporary file behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;

// Takes the place of "FILE" in the tables below, both in the arguments and in the messages
// expected.
const std::string example = std::string(BDTEVAL_GOLDEN_DIR) + "/gen_2000x100/trelvander.ntp";

// An empty path means the program was not built, and its rows are skipped. A name not listed here
// gets ntpplot's path.
std::string path_of(const std::string& program) {
  if (program == "bdtgen") return BDTGEN_EXE;
  if (program == "ntpdump") return NTPDUMP_EXE;
  if (program == "ntpsummary") return NTPSUMMARY_EXE;
  return NTPPLOT_EXE;
}

// The program with its standard output on /dev/full.
test::ProgramResult run_into_full(const std::string& program, std::vector<std::string> args,
                                  const std::string& dir) {
  // The path becomes $0 and the arguments "$@", each kept as one word. Only standard output is
  // redirected, so the message on standard error can still be read, and exec makes the status the
  // program's own.
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full", path_of(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::run_program(argv, dir, {}, "/dev/null");
}

// The scratch folder is known only once a test runs and the example's path depends on the build,
// so the rows hold placeholders that the test replaces.
struct FullOutput {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // "FILE": the example file; "DIR": the test's folder
  const char* message;            // standard error, after "PROGRAM: "
};

void PrintTo(const FullOutput& c, std::ostream* os) { *os << c.name; }

class StandardOutputFull : public ::testing::TestWithParam<FullOutput> {};

TEST_P(StandardOutputFull, IsAFailureWithAMessage) {
  const FullOutput& c = GetParam();
  if (path_of(c.program).empty()) GTEST_SKIP() << c.program << " is not built";
  test::ScratchDir dir;
  std::vector<std::string> args;
  for (const std::string& a : c.args) {
    // A placeholder is replaced only where it is the whole argument. "DIR" becomes the name "out"
    // inside the scratch folder, which keeps ntpplot's figure out of the source tree.
    args.push_back(a == "FILE" ? example : a == "DIR" ? dir.path() + "/out" : a);
  }
  std::string message = c.message;
  // Replaces the first "FILE" only, which is enough because no message in the table has more than
  // one.
  if (const auto at = message.find("FILE"); at != std::string::npos) {
    message.replace(at, 4, example);
  }
  const test::ProgramResult r = run_into_full(c.program, args, dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, std::string(c.program) + ": " + message + "\n");
}

// The messages differ on purpose: ntpdump names the file it was listing when the write failed,
// while ntpsummary, ntpplot and the help texts give the bare write error.
INSTANTIATE_TEST_SUITE_P(
    Table, StandardOutputFull,
    ::testing::Values(
        FullOutput{"BdtgenHelp", "bdtgen", {"--help"}, "write error: No space left on device"},
        FullOutput{
            "BdtgenVersion", "bdtgen", {"--version"}, "write error: No space left on device"},
        FullOutput{"NtpdumpHelp", "ntpdump", {"-h"}, "write error: No space left on device"},
        FullOutput{
            "NtpdumpListing", "ntpdump", {"FILE"}, "FILE: write error: No space left on device"},
        FullOutput{
            "NtpdumpRows", "ntpdump", {"FILE", "12"}, "FILE: write error: No space left on device"},
        FullOutput{"NtpdumpRowsHex",
                   "ntpdump",
                   {"-x", "--format=tsv", "FILE", "10"},
                   "FILE: write error: No space left on device"},
        FullOutput{
            "NtpsummaryHelp", "ntpsummary", {"--help"}, "write error: No space left on device"},
        FullOutput{
            "NtpsummaryText", "ntpsummary", {"FILE"}, "write error: No space left on device"},
        FullOutput{"NtpsummaryCsv",
                   "ntpsummary",
                   {"--format", "csv", "FILE"},
                   "write error: No space left on device"},
        FullOutput{"NtpplotHelp", "ntpplot", {"--help"}, "write error: No space left on device"},
        // The figure is written; the line saying so is not.
        FullOutput{"NtpplotReport",
                   "ntpplot",
                   {"-o", "DIR", "FILE"},
                   "write error: No space left on device"}),
    [](const auto& p) { return std::string(p.param.name); });

// A tmpfs of 64 KB mounted for one test, where the test runs as root.
class SmallFileSystem {
 public:
  SmallFileSystem() : path_(dir_.file("small")) {
    fs::create_directory(path_);
    // Short-circuit: without root the mount is not tried at all. A mount that fails, as it may for
    // root in a container, leaves mounted_ false and throws nothing, so the test can skip.
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    // This runs before the members are destroyed, so the tmpfs is gone from the path by the time
    // dir_ goes. MNT_DETACH takes it out of the tree even if something still holds it open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same path a second time, so copying is ruled out.
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // To be asked before the rest is used: without the mount, path() is an ordinary folder that does
  // not fill up at 64 KB.
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names in it, sorted, so that a temporary file left behind shows.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename());
    // Directory iteration has no fixed order, and the caller compares the result with a sorted
    // list.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  // Has to stay declared before path_, whose initializer calls dir_.file().
  test::ScratchDir dir_;
  std::string path_;
  bool mounted_ = false;
};

struct FullDisk {
  const char* name;
  const char* program;
  std::vector<std::string> args;    // "SMALL/" starts a path on the small file system
  std::vector<std::string> before;  // files there before the run, each given 100 bytes
  const char* message;              // standard error, after "PROGRAM: "
};

void PrintTo(const FullDisk& c, std::ostream* os) { *os << c.name; }

class FullFileSystem : public ::testing::TestWithParam<FullDisk> {};

// Puts the earlier files in place, runs the program on the small file system, then checks the
// message, the names left there and the contents of the earlier files.
TEST_P(FullFileSystem, KeepsThePreviousFilesAndSaysWhy) {
  const FullDisk& c = GetParam();
  if (path_of(c.program).empty()) GTEST_SKIP() << c.program << " is not built";
  SmallFileSystem small;
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
  const std::string previous(100, 'p');
  for (const std::string& name : c.before) {
    // The stream is a temporary, closed at the end of this statement, so the 100 bytes are in the
    // file before the program starts.
    std::ofstream(small.file(name), std::ios::binary) << previous;
  }
  std::vector<std::string> argv = {path_of(c.program)};
  for (const std::string& a : c.args) {
    // "SMALL/" has 6 characters, so "SMALL/x" becomes the file x on the small file system.
    argv.push_back(a == "FILE" ? example : a.starts_with("SMALL/") ? small.file(a.substr(6)) : a);
  }
  // The small file system is also the working folder, so a stray file written under a relative
  // name would show in names().
  const test::ProgramResult r = test::run_program(argv, small.path(), {}, "/dev/null");
  std::string message = c.message;
  if (const auto at = message.find("SMALL/"); at != std::string::npos) {
    message.replace(at, 6, small.path() + "/");
  }
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string(c.program) + ": " + message + "\n");
  // The names must be exactly those from before the run, so neither a new figure nor a temporary
  // file may remain. bdtgen is the exception: its folder "out" may stay, but the last check wants
  // it empty.
  std::vector<std::string> expected = c.before;
  if (std::string(c.program) == "bdtgen") expected = {"out"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(small.names(), expected);
  for (const std::string& name : c.before) EXPECT_EQ(test::read_file(small.file(name)), previous);
  if (std::string(c.program) == "bdtgen") { EXPECT_TRUE(fs::is_empty(small.file("out"))); }
}

// In the comparison row only both.svg exists beforehand, so the failed PNG must not appear and the
// old SVG must survive. The row for bdtgen asks for 1 tree and 500 events of each kind, already
// too much for 64 KB, and anything written before test.dat failed must be gone as well.
INSTANTIATE_TEST_SUITE_P(
    Table, FullFileSystem,
    ::testing::Values(FullDisk{"NtpplotNewFigure",
                               "ntpplot",
                               {"-o", "SMALL/x", "FILE"},
                               {},
                               "cannot write SMALL/x.png: No space left on device"},
                      FullDisk{"NtpplotFigureReplaced",
                               "ntpplot",
                               {"--output", "SMALL/x", "FILE"},
                               {"x.png", "x.svg"},
                               "cannot write SMALL/x.png: No space left on device"},
                      FullDisk{"NtpplotComparison",
                               "ntpplot",
                               {"-o", "SMALL/both", "FILE", "FILE"},
                               {"both.svg"},
                               "cannot write SMALL/both.png: No space left on device"},
                      FullDisk{"BdtgenInputs",
                               "bdtgen",
                               {"--trees", "1", "--nodes", "3", "--signal", "500", "--background",
                                "500", "SMALL/out"},
                               {},
                               "cannot write SMALL/out/test.dat: No space left on device"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt
