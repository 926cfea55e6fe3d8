// The install rules: `cmake --install` of this build into a scratch prefix,
// then a whole session with the installed programs only, and a project
// built against the installed library.
#include <bdteval/model.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bdteval/version.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;

// BDTEVAL_HAVE_NTPPLOT is tested by an ordinary if, so the build has to define it with a value
// even where ntpplot is not built. The tests that loop over this list expect an installed binary
// for each name in it, and a man page too when man pages are made.
std::vector<std::string> programs() {
  std::vector<std::string> names = {"bdteval", "bdtgen", "ntpdump", "ntpsummary", "bdtscore"};
  if (BDTEVAL_HAVE_NTPPLOT) names.push_back("ntpplot");
  return names;
}

// The long options a --help text names.
std::set<std::string> long_options(const std::string& text) {
  // A set, because a help text may name an option both in its usage line and in its description.
  std::set<std::string> names;
  // The match ends at the first character that is neither a lower-case letter nor a hyphen, so
  // "--format=csv" gives "--format", while "-h" and a bare "--" give nothing. The iterators refer
  // to this object, which must therefore outlive the loop.
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  return names;
}

// One installation serves the whole suite, since installing once per test would be slow. The tests
// treat the prefix as read-only and put what they generate or build into scratch folders of their
// own.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder has to exist before the install command is formed, since its path is the --prefix
    // argument. That argument overrides the prefix the build was configured with, so the build
    // needs no configuring again.
    prefix_ = new test::ScratchDir;
    const test::ProgramResult r = test::run_program(
        {BDTEVAL_CMAKE, "--install", BDTEVAL_BUILD_DIR, "--prefix", prefix_->path()}, "");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    // Cleared so that a later set-up, as when the tests are repeated in one process, starts from
    // no folder and not from a dangling pointer.
    prefix_ = nullptr;
  }
  // The configured folder is joined below the prefix, so it has to be a relative path such as
  // "bin" for the result to name the installed file.
  static std::string bin(const std::string& program) {
    return prefix_->path() + "/" + BDTEVAL_INSTALL_BINDIR + "/" + program;
  }
  static std::string man_page(const std::string& program) {
    return prefix_->path() + "/" + BDTEVAL_INSTALL_MANDIR + "/man1/" + program + ".1";
  }
  // A pointer, so that the folder is made in SetUpTestSuite and removed in TearDownTestSuite and
  // not during static initialisation and exit.
  static test::ScratchDir* prefix_;
};

test::ScratchDir* Installed::prefix_ = nullptr;

TEST_F(Installed, ProgramsRunFromThePrefix) {
  for (const std::string& program : programs()) {
    // The whole output is compared, line feed included, so an extra line printed before or after
    // the version fails the test.
    const test::ProgramResult r = test::run_program({bin(program), "--version"}, "");
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_EQ(r.out, version_line(program) + "\n");
  }
  test::ScratchDir work;
  const std::string run_dir = work.file("case");
  // The generated case feeds every later step of this test, so the test stops here if it cannot be
  // made. Its 20 signal and 30 background events are the source of the 50 expected below.
  ASSERT_EQ(
      test::run_program(
          {bin("bdtgen"), "--trees=12", "--nodes=7", "--signal=20", "--background=30", run_dir}, "")
          .status,
      0);
  const test::ProgramResult run = test::run_program({bin("bdteval")}, run_dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // Searching backwards from position 0 can match only at the very start, so this asks that the
  // output begins with the line. The widths of the number columns are part of the comparison.
  EXPECT_EQ(run.out.rfind(" TOTAL/SGNL/BKGD_test=          50          20          30\n", 0), 0u);
  const test::ProgramResult list =
      test::run_program({bin("ntpdump"), run_dir + "/trelvander.ntp"}, "");
  EXPECT_EQ(list.status, 0) << list.err;
  // The ntuple has one entry for each of the 50 events.
  EXPECT_NE(list.out.find("ntuple 12  entries 50  title \"signal probability\""), std::string::npos)
      << list.out;
  const test::ProgramResult summary =
      test::run_program({bin("ntpsummary"), "--format=csv", run_dir + "/trelvander.ntp"}, "");
  EXPECT_EQ(summary.status, 0) << summary.err;
  // With -c, sys.argv[1] is the prefix and sys.argv[2] the ntuple file. The "True" shows that the
  // imported module lies under the prefix and is not another copy on the machine, and the 50 is
  // the event count again. Bytecode writing is switched off so that the import adds no files to
  // the shared prefix.
  if (BDTEVAL_HAVE_PYTHON_MODULE) {
    // The interpreter the module was built for, with the installed folder on its path.
    const test::ProgramResult python =
        test::run_program({BDTEVAL_PYTHON, "-c",
                           "import sys, bdteval; print(bdteval.__file__.startswith(sys.argv[1]), "
                           "len(bdteval.read(sys.argv[2], 12)))",
                           prefix_->path(), run_dir + "/trelvander.ntp"},
                          "",
                          {"PYTHONPATH=" + prefix_->path() + "/" + BDTEVAL_PYTHON_INSTALL_DIR,
                           "PYTHONDONTWRITEBYTECODE=1"});
    EXPECT_EQ(python.status, 0) << python.err;
    EXPECT_EQ(python.out, "True 50\n") << python.err;
  }
}

// The library from the prefix: a project configured against it with
// find_package(bdteval) builds, links bdteval::model and scores as the
// library in this build does.
TEST_F(Installed, LibraryServesAnotherProject) {
  test::ScratchDir work;
  const std::string build = work.file("build");
  // The consumer is built with this build's compiler and sanitizer flags, because a library
  // compiled with a sanitizer needs its runtime in the program that links it. The macros after the
  // option names are joined to them as adjacent string literals, so they must expand to literals.
  const test::ProgramResult configure = test::run_program(
      {BDTEVAL_CMAKE, "-S", std::string(BDTEVAL_SOURCE_DIR) + "/tests/install/consumer", "-B",
       build, "-DCMAKE_PREFIX_PATH=" + prefix_->path(), "-DCMAKE_CXX_COMPILER=" BDTEVAL_CXX,
       "-DCMAKE_CXX_FLAGS=" BDTEVAL_CXX_SANITIZE},
      "");
  ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
  const test::ProgramResult make = test::run_program({BDTEVAL_CMAKE, "--build", build}, "");
  ASSERT_EQ(make.status, 0) << make.out << make.err;

  const std::string model = std::string(BDTEVAL_SOURCE_DIR) + "/examples/treeindex.dat";
  const std::string events = std::string(BDTEVAL_SOURCE_DIR) + "/examples/test.dat";
  const test::ProgramResult run = test::run_program({build + "/score_first", model, events}, "");
  ASSERT_EQ(run.status, 0) << run.err;
  // From here the steps of score_first.cpp are repeated in this process. The stages, the layout
  // argument and the output format must stay the same in both places, or the texts differ though
  // the library is right.
  const Model here = Model::load(model);
  const EventSample sample = read_events(events);
  std::vector<int32_t> stages;
  for (int32_t t = 10; t <= here.n_trees(); t += 10) stages.push_back(t);
  // One score for each pair of event and stage.
  std::vector<float> scores(sample.size() * stages.size());
  here.score(sample.values.data(), sample.size(), Model::kValues, stages, scores.data());
  std::string expected = std::to_string(here.n_trees()) + "\n";
  char bits[16];
  for (const float s : scores) {
    // Scores are compared as bit patterns, so a difference in the last bit shows; 1.0f becomes
    // "3f800000". Eight digits, the line feed and the final zero take 10 of the 16 bytes.
    std::snprintf(bits, sizeof bits, "%08x\n", std::bit_cast<uint32_t>(s));
    expected += bits;
  }
  EXPECT_EQ(run.out, expected);
}

// A man page is made from the program's --help: it names every long option
// the help names, and carries the version.
TEST_F(Installed, ManPagesAgreeWithHelp) {
  if (!BDTEVAL_HAVE_MAN_PAGES) GTEST_SKIP() << "help2man was not found: no man pages";
  for (const std::string& program : programs()) {
    ASSERT_TRUE(fs::is_regular_file(man_page(program))) << man_page(program);
    // roff writes a hyphen as "\-".
    const std::string page =
        std::regex_replace(test::read_file(man_page(program)), std::regex(R"(\\-)"), "-");
    EXPECT_NE(page.find(std::string(kVersion)), std::string::npos) << program;
    const std::string help = test::run_program({bin(program), "--help"}, "").out;
    // The comparison runs one way, from the help to the page.
    for (const std::string& option : long_options(help))
      EXPECT_NE(page.find(option), std::string::npos) << program << " " << option;
  }
}

}  // namespace
}  // namespace bdt
