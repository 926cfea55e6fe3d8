// A run replaces trelvander.ntp only with a complete new file. Whatever
// ends it earlier - its input, a failed write, a report that did not get
// out - leaves the previous file
// byte for byte and nothing else behind (signals: large_run_test.cpp). A
// symbolic link stays a link, and the file it leads to is replaced.
#include "tests/faults/previous_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/faults/fault_run.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;
using test::ExampleDir;
using test::expect_example_file;
using test::kNtuple;
using test::left_over;
using test::PreviousFile;

struct EarlyEnd {
  const char* what;
  std::function<void(const ExampleDir&)> damage;
  std::string shell_setup;
  int status;
};

// Standard output becomes a pipe whose reader is gone, as in `bdteval |
// true`, but with no race: a named pipe opened for reading and writing,
// opened again for writing only, the reading end closed, the name removed.
constexpr const char* kPipeNobodyReads =
    "p=$(mktemp -u) && mkfifo \"$p\" && exec 4<>\"$p\" >\"$p\" 4<&- && rm \"$p\"";

TEST(PreviousFile, SurvivesARunThatFails) {
  const auto keep = [](const ExampleDir&) {};
  auto replace = [](const char* input, std::string text) {
    return [=](const ExampleDir& d) { d.write(input, text); };
  };
  const EarlyEnd cases[] = {
      {"no model", [](const ExampleDir& d) { fs::remove(d.file("treeindex.dat")); }, "", 1},
      {"no events", [](const ExampleDir& d) { fs::remove(d.file("test.dat")); }, "", 1},
      {"a letter in the events", replace("test.dat", "3 1\n1.0 x\n"), "", 1},
      {"a model that ends early", replace("treeindex.dat", " 1.0\n"), "", 1},
      {"events that are a directory",
       [](const ExampleDir& d) {
         fs::remove(d.file("test.dat"));
         fs::create_directory(d.file("test.dat"));
       },
       "", 1},
      {"a write that fails halfway", [](const ExampleDir&) {}, "trap '' XFSZ; ulimit -f 256", 2},
      // The report is the run's result too: written in full before the
      // file is renamed, or the previous file stays.
      {"a report to a full disk", keep, "exec >/dev/full", 2},
      {"a report to a closed standard output", keep, "exec >&-", 2},
      {"a report into a pipe nobody reads, SIGPIPE ignored", keep,
       std::string("trap '' PIPE; ") + kPipeNobodyReads, 2},
      {"a report into a pipe nobody reads", keep, kPipeNobodyReads, 128 + SIGPIPE},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.what);
    ExampleDir dir;
    c.damage(dir);
    const PreviousFile previous(dir.file(kNtuple));
    const auto r = test::run_bdteval(dir.path(), c.shell_setup);
    EXPECT_EQ(r.status, c.status) << r.err;
    previous.expect_untouched(dir.file(kNtuple));
    EXPECT_THAT(left_over(dir.path()), ::testing::IsEmpty());
  }
}

// The rename is the run's last act: a signal that comes after it finds the
// run done (it is held back to the exit), so a run ended by a signal never
// replaced the file, and a run that replaced it exits 0.
// The poll can miss the short life of the temporary on a busy machine; such
// a run proves nothing and is made again, a few times at most.
TEST(PreviousFile, SignalRightAfterTheRenameFindsTheRunDone) {
  constexpr int kAttempts = 20;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    bool renamed = false;
    for (int attempt = 0; attempt < kAttempts && !renamed; ++attempt) {
      ExampleDir dir;
      const PreviousFile previous(dir.file(kNtuple));
      test::StartedRun run(dir.path());
      bool made = false;
      while (!renamed && run.running()) {
        bool temporary = false;
        for (const auto& entry : fs::directory_iterator(dir.path()))
          temporary =
              temporary || entry.path().filename().string().starts_with("trelvander.ntp.tmp-");
        made = made || temporary;
        renamed = made && !temporary;
      }
      run.kill(signal_number);
      const auto r = run.finish();
      EXPECT_EQ(r.status, 0) << r.err;
      expect_example_file(dir.file(kNtuple));
      EXPECT_THAT(left_over(dir.path()), ::testing::IsEmpty());
    }
    EXPECT_TRUE(renamed) << "no run of " << kAttempts << " was seen between its rename and its end";
  }
}

TEST(PreviousFile, NoFileAppearsWhenTheInputFails) {
  ExampleDir dir;
  dir.write("test.dat", "3 1\n1.0 x\n");
  EXPECT_EQ(test::run_bdteval(dir.path()).status, 1);
  EXPECT_FALSE(fs::exists(dir.file(kNtuple)));
  EXPECT_THAT(left_over(dir.path()), ::testing::IsEmpty());
}

TEST(PreviousFile, IsReplacedWithTheSamePermissions) {
  ExampleDir dir;
  dir.write(kNtuple, "previous");
  ASSERT_EQ(::chmod(dir.file(kNtuple).c_str(), 0640), 0);
  ASSERT_EQ(test::run_bdteval(dir.path()).status, 0);
  expect_example_file(dir.file(kNtuple));
  struct stat st {};
  ASSERT_EQ(::stat(dir.file(kNtuple).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The file is made under another name and renamed over the previous one:
// a read-only previous file is replaced by one as read-only, as for any
// user that may write in the folder.
TEST(PreviousFile, ReadOnlyIsReplacedKeepingItsMode) {
  const std::string unprivileged = test::unprivileged_setup();
  if (unprivileged.empty()) GTEST_SKIP() << test::kNoUnprivilegedRun;
  ExampleDir dir;
  ASSERT_TRUE(test::give_to_unprivileged_user(dir.path()));
  dir.write(kNtuple, "previous");
  ASSERT_EQ(::chmod(dir.file(kNtuple).c_str(), 0444), 0);
  const auto r = test::run_bdteval(dir.path(), unprivileged);
  ASSERT_EQ(r.status, 0) << r.err;
  expect_example_file(dir.file(kNtuple));
  struct stat st {};
  ASSERT_EQ(::stat(dir.file(kNtuple).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_THAT(left_over(dir.path()), ::testing::IsEmpty());
}

// trelvander.ntp as a symbolic link: relative into a subfolder, absolute,
// a chain of two, and one whose target does not exist yet.
struct LinkCase {
  const char* what;
  std::function<std::string(const ExampleDir&)> make;  // returns the file the link leads to
  bool target_exists;
};

TEST(PreviousFile, BehindASymbolicLinkIsReplacedAndTheLinkStays) {
  const LinkCase cases[] = {
      {"relative, into a subfolder",
       [](const ExampleDir& d) {
         fs::create_directory(d.file("results"));
         fs::create_symlink("results/run.ntp", d.file(kNtuple));
         return d.file("results/run.ntp");
       },
       true},
      {"absolute",
       [](const ExampleDir& d) {
         fs::create_symlink(d.file("elsewhere.ntp"), d.file(kNtuple));
         return d.file("elsewhere.ntp");
       },
       true},
      {"a chain of two",
       [](const ExampleDir& d) {
         fs::create_directory(d.file("a"));
         fs::create_symlink("a/link.ntp", d.file(kNtuple));
         fs::create_symlink("final.ntp", d.file("a/link.ntp"));
         return d.file("a/final.ntp");
       },
       true},
      {"to a file not there yet",
       [](const ExampleDir& d) {
         fs::create_symlink("new.ntp", d.file(kNtuple));
         return d.file("new.ntp");
       },
       false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExampleDir dir;
    const std::string target = c.make(dir);
    if (c.target_exists) std::ofstream(target) << "previous";
    const std::string link_text = fs::read_symlink(dir.file(kNtuple)).string();
    const auto r = test::run_bdteval(dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::is_symlink(dir.file(kNtuple)));
    EXPECT_EQ(fs::read_symlink(dir.file(kNtuple)).string(), link_text);
    expect_example_file(target);
    // No temporary file is left beside the target either.
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST(PreviousFile, BehindALinkSurvivesAFailedRun) {
  ExampleDir dir;
  fs::create_symlink("kept.ntp", dir.file(kNtuple));
  const PreviousFile previous(dir.file("kept.ntp"));
  dir.write("test.dat", "3 1\n1.0 x\n");
  EXPECT_EQ(test::run_bdteval(dir.path()).status, 1);
  EXPECT_TRUE(fs::is_symlink(dir.file(kNtuple)));
  previous.expect_untouched(dir.file("kept.ntp"));
}

}  // namespace
}  // namespace bdt
