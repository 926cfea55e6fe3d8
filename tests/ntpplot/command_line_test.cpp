// ntpplot as a user runs it: the real executable on every golden file, and
// its answers to bad command lines, damaged files and unwritable outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ntpplot/svg_legends.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;

using RunResult = bdt::test::ProgramResult;
using bdt::test::ScratchDir;

// The real ntpplot with `args`, in the test's own directory, reading nothing.
RunResult run_ntpplot(const std::vector<std::string>& args) {
  // The program's own path comes first, so callers pass just what a user would type after the
  // name.
  std::vector<std::string> argv = {NTPPLOT_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return bdt::test::run_program(argv, "", {}, "/dev/null");
}

// Counts newline characters, so a message without its final newline counts one line fewer and
// fails the exact line counts below.
std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A whole figure, whose legends hide nothing drawn before them: no data
// point, tick label or other text lies inside a legend box.
void expect_figure(const fs::path& prefix) {
  // The prefix carries no extension, because ntpplot adds .png and .svg to it and one run must
  // leave both files.
  const std::string png = bdt::test::read_file(prefix.string() + ".png");
  const std::string svg = bdt::test::read_file(prefix.string() + ".svg");
  EXPECT_GT(png.size(), 1000u) << prefix;
  // The eight bytes of the PNG signature include a carriage return and line feeds, so a file
  // written with translated line ends fails here. On a shorter file substr returns what there is,
  // and the comparison fails without throwing.
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << prefix;
  EXPECT_NE(svg.find("<svg"), std::string::npos) << prefix;
  // The closing tag ends an SVG document, so finding it shows that the text was not cut short.
  EXPECT_NE(svg.find("</svg>"), std::string::npos) << prefix;
  const bdt::plot::test::LegendReport legends = bdt::plot::test::check_legends(svg);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(legends.covered.empty())
      << prefix << ": " << legends.covered.size() << " points under a legend, first "
      << legends.covered.front();
}

// Looks one level down in both golden roots, at <case>/trelvander.ntp. A case directory without
// that file is passed over.
std::vector<fs::path> golden_files() {
  std::vector<fs::path> files;
  for (const char* root : {BDTEVAL_GOLDEN_DIR, BDTEVAL_GOLDEN_QE_DIR}) {
    for (const auto& entry : fs::directory_iterator(root)) {
      if (fs::is_regular_file(entry.path() / "trelvander.ntp"))
        files.push_back(entry.path() / "trelvander.ntp");
    }
  }
  // Directory iteration has no fixed order. Sorting keeps the figure numbers of
  // DrawsEveryGoldenFile the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// This just joins path parts before main and does not touch the disk, which is why tests that use
// it first assert that the file exists.
const fs::path example_file = fs::path(BDTEVAL_GOLDEN_DIR) / "gen_std" / "trelvander.ntp";

TEST(Ntpplot, DrawsEveryGoldenFile) {
  const std::vector<fs::path> files = golden_files();
  // Without this check an empty list would skip the loop and the test would pass having drawn
  // nothing.
  ASSERT_FALSE(files.empty()) << "no golden files";
  ScratchDir dir;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The golden files share one file name, so the index tells the figures apart. A prefix of its
    // own also keeps an earlier figure from passing for a later one.
    const fs::path prefix = dir.file("figure" + std::to_string(i));
    const RunResult r = run_ntpplot({"--output", prefix.string(), files[i].string()});
    EXPECT_EQ(r.status, 0) << files[i] << "\n" << r.err;
    EXPECT_EQ(r.err, "") << files[i];
    expect_figure(prefix);
  }
}

// The checker finds a covered point: a data path drawn before a legend box
// that lies over it.
TEST(Ntpplot, LegendCheckFindsCoveredData) {
  // The white box spans 40 to 60 both ways. Of the first path, 10,10 lies outside it and 50,50
  // inside. The last path also has points inside, but it is drawn after the box and so stays
  // visible.
  const std::string svg =
      "<svg><defs></defs>"
      "<path style=\"stroke:rgb(0%,0%,100%);\" d=\"M 10 10 L 50 50 \"/>"
      "<path style=\"fill:rgb(100%,100%,100%);\" d=\"M 40 40 L 40 60 L 60 60 L 60 40 Z\"/>"
      "<path style=\"stroke:rgb(0%,0%,100%);\" d=\"M 45 45 L 55 55 \"/></svg>";
  const auto report = bdt::plot::test::check_legends(svg);
  ASSERT_EQ(report.legends.size(), 1u);
  ASSERT_EQ(report.covered.size(), 1u);  // 50,50 is under it; the legend's own line is not
  // rfind with position 0 matches at the start or not at all, so this is a prefix test. The
  // coordinates have six decimals because std::to_string writes them so.
  EXPECT_EQ(report.covered[0].rfind("50.000000,50.000000", 0), 0u) << report.covered[0];
}

// --trees chooses the curves drawn; a tree count the file lacks fails.
TEST(Ntpplot, TreesChooseTheCurves) {
  ScratchDir dir;
  const fs::path other = fs::path(BDTEVAL_GOLDEN_DIR) / "gen_2000x100" / "trelvander.ntp";
  const RunResult r = run_ntpplot({"--trees", "10,30", "-o", dir.file("t"), other.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_figure(dir.file("t"));
  // A prefix different from the first run's keeps the two results apart. 15 falls between the
  // scans at 10 and 20 trees, so a nearest match would be wrong here.
  const RunResult missing = run_ntpplot({"--trees", "15", "-o", dir.file("m"), other.string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no scan with 15 trees"), std::string::npos) << missing.err;
}

TEST(Ntpplot, DefaultOutputIsBesideTheFile) {
  ASSERT_TRUE(fs::is_regular_file(example_file)) << example_file << " missing";
  ScratchDir dir;
  // The figure goes beside its input, so the input is copied to keep the output out of the golden
  // directory.
  fs::copy_file(example_file, dir.file("trelvander.ntp"));
  const RunResult r = run_ntpplot({dir.file("trelvander.ntp")});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_figure(dir.file("bdteval-performance"));
}

// Two runs with the same file name, as every run writes: one comparison
// figure, by default in the current directory.
TEST(Ntpplot, ComparesSeveralRunsOnOneFigure) {
  const fs::path other = fs::path(BDTEVAL_GOLDEN_DIR) / "gen_2000x100" / "trelvander.ntp";
  // This run holds no scans, yet it may take part in a comparison: status 0 and no error output
  // are expected with it in the list.
  const fs::path empty = fs::path(BDTEVAL_GOLDEN_DIR) / "tree_num0" / "trelvander.ntp";
  ScratchDir dir;
  // The working directory decides where this figure goes and run_ntpplot cannot set it, so the
  // program is started directly, in the scratch directory.
  const RunResult r =
      bdt::test::run_program({NTPPLOT_EXE, example_file.string(), other.string(), empty.string()},
                             dir.path(), {}, "/dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  expect_figure(dir.file("bdteval-comparison"));
  // A damaged run among them: no figure at all.
  dir.write("short.ntp", bdt::test::read_file(other.string()).substr(0, 8192));
  const RunResult bad = run_ntpplot(
      {"-o", dir.file("bad"), "-l", "a", "-l", "b", example_file.string(), dir.file("short.ntp")});
  EXPECT_EQ(bad.status, 1);
  // The good file comes first on the command line, so the message must name the input that failed
  // and not simply the first one.
  EXPECT_EQ(bad.err.rfind("ntpplot: " + dir.file("short.ntp") + ": ", 0), 0u) << bad.err;
  EXPECT_FALSE(fs::exists(dir.file("bad.png")));
}

TEST(Ntpplot, HelpGoesToStandardOutput) {
  const RunResult r = run_ntpplot({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: ntpplot [OPTIONS] FILE [FILE...]\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

// GoogleTest finds this overload through the namespace of UsageCase. Without it a failure would
// show the parameter as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithAHint) {
  const RunResult r = run_ntpplot(GetParam().args);
  // Status 2 is for a wrong command line and 1 for trouble with a file. No test here creates
  // a.ntp, so 2 also shows that the arguments were judged before a missing file was reported.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(lines(r.err), 2u) << r.err;
  EXPECT_NE(r.err.find("Try 'ntpplot --help'"), std::string::npos) << r.err;
}

// Apart from the fault under test a row should be valid. SameLabelTwice, for example, gives two
// labels for two files, so the count is right and the repeat alone is wrong. The names become test
// names and must be unique, of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(UsageCase{"NoFile", {}},
                      UsageCase{"MoreLabelsThanFiles", {"-l", "x", "--label=y", "a.ntp"}},
                      UsageCase{"LabelWithoutName", {"a.ntp", "--label"}},
                      UsageCase{"NineFiles", std::vector<std::string>(9, "a.ntp")},
                      UsageCase{"UnknownOption", {"--colour", "a.ntp"}},
                      UsageCase{"OutputWithoutPrefix", {"a.ntp", "--output"}},
                      UsageCase{"EmptyPrefix", {"--output=", "a.ntp"}},
                      UsageCase{"OutputTwice", {"-o", "x", "-o", "y", "a.ntp"}},
                      UsageCase{"SameLabelTwice", {"-l", "x", "-l", "x", "a.ntp", "b.ntp"}},
                      UsageCase{"TreesNotCounts", {"--trees", "10,x", "a.ntp"}},
                      UsageCase{"TreesEmptyItem", {"--trees", "10,,20", "a.ntp"}},
                      UsageCase{"TreesZero", {"--trees", "0", "a.ntp"}},
                      UsageCase{"TooManyTrees", {"--trees", "1,2,3,4,5", "a.ntp"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(Ntpplot, DashDashEndsOptions) {
  ScratchDir dir;
  const RunResult r = run_ntpplot({"--", dir.file("--help")});
  EXPECT_EQ(r.status, 1);  // taken as a file name, which does not exist
  // A usage error would print two lines, the second with the hint; a file error prints one.
  EXPECT_EQ(lines(r.err), 1u) << r.err;
}

TEST(Ntpplot, UnreadableFilesExitOneWithOneLine) {
  ASSERT_TRUE(fs::is_regular_file(example_file)) << example_file << " missing";
  ScratchDir dir;
  const std::string bytes = bdt::test::read_file(example_file.string());
  const struct {
    const char* name;
    std::string content;
  } damaged[] = {
      {"empty.ntp", ""},
      {"truncated.ntp", bytes.substr(0, bytes.size() / 2)},
      {"text.ntp", "ntree,eff,purity,ratio\n10,50,90,3\n"},
  };
  // Two paths need no content: a name that was not created, and a directory where a file is
  // expected.
  std::vector<fs::path> paths = {dir.file("missing.ntp"), dir.path()};
  for (const auto& d : damaged) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // ntpplot opens the file. Binary mode keeps them unchanged.
    std::ofstream(dir.file(d.name), std::ios::binary) << d.content;
    paths.push_back(dir.file(d.name));
  }
  for (const fs::path& p : paths) {
    // The runs share one prefix, which works because none of them may leave a figure. If one did,
    // the checks after it would fail as well.
    const RunResult r = run_ntpplot({"-o", dir.file("figure"), p.string()});
    EXPECT_EQ(r.status, 1) << p;
    EXPECT_EQ(lines(r.err), 1u) << p << ": " << r.err;
    EXPECT_EQ(r.err.rfind("ntpplot: " + p.string() + ": ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("figure.png"))) << "no figure from " << p;
  }
}

TEST(Ntpplot, UnfinishedFileGivesNoFigure) {
  ScratchDir dir;
  const std::string broken = std::string(BDTEVAL_GOLDEN_BROKEN_DIR) + "/trelvander.ntp";
  const RunResult r = run_ntpplot({"-o", dir.file("figure"), broken});
  EXPECT_EQ(r.status, 1);
  // The path must come back exactly as it was given, followed by the reason, which sets an
  // unfinished file apart from other unreadable ones.
  EXPECT_EQ(r.err.rfind("ntpplot: " + broken + ": incomplete file: ", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(dir.file("figure.png")));
}

TEST(Ntpplot, UnwritableOutputExitsOne) {
  ASSERT_TRUE(fs::is_regular_file(example_file)) << example_file << " missing";
  ScratchDir dir;
  // The input is good and the folder is not created, so the output is the one thing that can fail.
  const RunResult r = run_ntpplot({"-o", dir.file("no-such-folder/figure"), example_file.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

}  // namespace
