// ntpsummary as a user runs it: the real executable on golden files, two
// runs compared, an empty run, a damaged file among good ones, and bad
// command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;

using bdt::test::ProgramResult;
using bdt::test::ScratchDir;

// The executable goes in as argv[0], so args holds just what a user types after the program name.
ProgramResult run_ntpsummary(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {NTPSUMMARY_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return bdt::test::run_program(argv, "", {}, "/dev/null");
}

// The golden files share one file name and differ by folder, so name is the folder.
std::string golden(const std::string& name) {
  return (fs::path(BDTEVAL_GOLDEN_DIR) / name / "trelvander.ntp").string();
}

// Starts with one empty field and opens another at each separator, so empty fields are kept:
// "a,,b" gives "a", "" and "b", and an empty text gives one empty field. Quotes have no special
// meaning, so fields must not contain the separator.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == separator) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// A final newline leaves one empty piece after it, which is dropped so that "a\n" counts as one
// line and empty output as none. Just one is dropped: a blank line at the end still counts.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines = split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Ntpsummary, EveryGoldenFileGetsAVerdict) {
  for (const auto& entry : fs::directory_iterator(BDTEVAL_GOLDEN_DIR)) {
    const fs::path file = entry.path() / "trelvander.ntp";
    // Skips stray files and folders that hold no ntuple file.
    if (!fs::is_regular_file(file)) continue;
    const ProgramResult r = run_ntpsummary({file.string()});
    EXPECT_EQ(r.status, 0) << file << "\n" << r.err;
    EXPECT_EQ(r.err, "") << file;
    // Three outcomes count as a verdict: a best scan, scans without a ROC integral, or no scans.
    // The leading newline ties "best: " to the start of a line.
    EXPECT_TRUE(contains(r.out, "\nbest: ") || contains(r.out, "no ROC integral") ||
                contains(r.out, "no scans"))
        << file << "\n"
        << r.out;
  }
}

// The index of a column by name; fails the test when there is none.
std::size_t column(const std::vector<std::string>& header, const std::string& name) {
  const auto at = std::find(header.begin(), header.end(), name);
  EXPECT_NE(at, header.end()) << name;
  return static_cast<std::size_t>(at - header.begin());
}

TEST(Ntpsummary, CsvIsOneTableWithTheVerdictAsFlags) {
  // Both formats go through the same checks; the separator is the one difference allowed between
  // them.
  for (const auto& [format, separator] : {std::pair{"csv", ','}, std::pair{"tsv", '\t'}}) {
    const ProgramResult r = run_ntpsummary({"--format", format, golden("gen_2000x100")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    // The header and ten data rows.
    ASSERT_EQ(lines.size(), 11u) << r.out;
    const auto header = split(lines[0], separator);
    EXPECT_EQ(header[2], "trees");
    EXPECT_EQ(header[3], "roc_integral");
    // Efficiencies say their unit; every working point has its interval,
    // threshold and interpolated value.
    for (const char* name :
         {"sig_eff_pct_at_bkg_1pct", "sig_eff_pct_at_bkg_1pct_lo68", "threshold_at_bkg_1pct",
          "sig_eff_pct_at_bkg_1pct_interpolated", "bkg_eff_pct_at_sig_95pct_hi68",
          "roc_integral_below_best_error", "best", "fewest"}) {
      // Called for its check alone: the test fails if the name is not in the header.
      column(header, name);
    }
    const std::size_t c_best = column(header, "best"), c_fewest = column(header, "fewest");
    const std::size_t c_eff = column(header, "sig_eff_pct_at_bkg_1pct"),
                      c_lo = column(header, "sig_eff_pct_at_bkg_1pct_lo68"),
                      c_hi = column(header, "sig_eff_pct_at_bkg_1pct_hi68");
    std::vector<std::string> best, fewest;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto fields = split(lines[i], separator);
      // Stops the test on a short row, since the lines below index fields by header position.
      ASSERT_EQ(fields.size(), header.size()) << lines[i];
      EXPECT_EQ(fields[0], "trelvander.ntp");
      EXPECT_LE(std::stod(fields[c_lo]), std::stod(fields[c_eff])) << lines[i];
      EXPECT_GE(std::stod(fields[c_hi]), std::stod(fields[c_eff])) << lines[i];
      if (fields[c_best] == "1") best.push_back(fields[2]);
      if (fields[c_fewest] == "1") fewest.push_back(fields[2]);
    }
    // Comparing whole lists also proves that exactly one row carries each flag. The two differ
    // because the 90-tree scan lies within one standard error of the best one, at 100 trees.
    EXPECT_EQ(best, std::vector<std::string>{"100"});
    EXPECT_EQ(fewest, std::vector<std::string>{"90"});
  }
}

// The cut table: each cut keeps its promise, counts scale to the yields,
// and the most significant cut comes last.
TEST(Ntpsummary, CutsAtTheAnalystsChoice) {
  // Mixes short options, long options and values joined by "=". In "--target=bkg=1%" just the
  // first "=" ends the option name, leaving "bkg=1%" as the value.
  const ProgramResult r = run_ntpsummary({"-f", "csv", "--scan", "30", "--target", "sig=0.9",
                                          "--target=bkg=1%", "--cut", "0", "--signal-yield", "50",
                                          "--background-yield", "1e5", golden("gen_2000x100")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  // The header, the two targets, the cut at 0, and the most significant cut, which is added
  // without being asked for. The rows keep this order, and the indices 0 to 3 below rely on it.
  ASSERT_EQ(lines.size(), 5u) << r.out;
  const auto header = split(lines[0], ',');
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(split(lines[i], ','));
  const auto value = [&](std::size_t row, const std::string& name) {
    return std::stod(rows[row][column(header, name)]);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][column(header, "trees")], "30");
    // The expected yield is the efficiency times the total: 90 % of 50 signal is 45, and 1 % of
    // 1e5 background is 1000. The signal check allows only a few units in the last place, so
    // printing these columns with fewer digits could break it.
    EXPECT_DOUBLE_EQ(value(i, "s_expected"), value(i, "sig_eff_pct") / 100 * 50) << lines[i + 1];
    EXPECT_NEAR(value(i, "b_expected"), value(i, "bkg_eff_pct") / 100 * 1e5, 1e-6);
  }
  EXPECT_EQ(rows[0][column(header, "cut")], "sig=0.9");
  // One-sided checks, because a cut can only step from one distinct score to the next: it may
  // select more signal than the target or less background, but not land on the exact fraction.
  EXPECT_GE(value(0, "sig_eff_pct"), 90);
  EXPECT_LE(value(1, "bkg_eff_pct"), 1);
  EXPECT_EQ(rows[2][column(header, "threshold")], "0");
  EXPECT_EQ(rows[3][column(header, "cut")], "max S/sqrt(S+B)");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_LE(value(i, "s_over_sqrt_s_plus_b"), value(3, "s_over_sqrt_s_plus_b"));
  }
  // In text, the working points of the chosen scan and the cut table.
  const ProgramResult text = run_ntpsummary({"-s", "30", "-t", "sig=90%", golden("gen_2000x100")});
  // No yields are given here, and the most significant cut is still listed. "sig=90%" is the
  // percent spelling of the "sig=0.9" used above.
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(contains(text.out, "working points at 30 trees")) << text.out;
  EXPECT_TRUE(contains(text.out, "\ncuts at 30 trees")) << text.out;
  EXPECT_TRUE(contains(text.out, "\nmax S/sqrt(S+B)")) << text.out;
  const ProgramResult missing = run_ntpsummary({"-s", "35", golden("gen_2000x100")});
  EXPECT_TRUE(contains(missing.out, "no scan with 35 trees")) << missing.out;
}

// Both copies are named trelvander.ntp, so only their folders can tell the runs apart in the
// table.
TEST(Ntpsummary, TwoRunsAreComparedUnderTheirFolderNames) {
  ScratchDir dir;
  fs::create_directories(dir.file("small"));
  fs::create_directories(dir.file("large"));
  fs::copy_file(golden("gen_std"), dir.file("small/trelvander.ntp"));
  fs::copy_file(golden("gen_2000x100"), dir.file("large/trelvander.ntp"));
  const ProgramResult r =
      run_ntpsummary({dir.file("small/trelvander.ntp"), dir.file("large/trelvander.ntp")});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  // rfind(text, 0) can match at position 0 only, which makes it a prefix test; the checks further
  // down use it the same way.
  const auto at = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("comparison", 0) == 0; });
  ASSERT_NE(at, lines.end()) << r.out;
  // Counted to the end of the output, so the comparison has to be the last thing printed. It also
  // guarantees that at[4] and at[5] exist.
  ASSERT_EQ(lines.end() - at, 6) << r.out;  // title (3 lines), column names, two runs
  // gen_std: best 0.99109 at 30 trees; gen_2000x100: 0.99963 at 100, 90 needed.
  // Different events: the difference is unpaired.
  EXPECT_EQ(at[4].rfind("small ", 0), 0u) << at[4];
  // The difference is taken from the best run: 0.99109 - 0.99963 is about -0.0085, negative for
  // the weaker run.
  EXPECT_TRUE(contains(at[4], "0.99109") && contains(at[4], "-0.008542 +- ") &&
              contains(at[4], "unpaired"))
      << at[4];
  EXPECT_EQ(at[5].rfind("large ", 0), 0u) << at[5];
  // The spaces around 90 make it match a whole column and not digits inside another number.
  EXPECT_TRUE(contains(at[5], "0.99963") && contains(at[5], " 90 ") && contains(at[5], "best"))
      << at[5];
  // Labels given replace the defaults, in order.
  const ProgramResult named =
      run_ntpsummary({"-l", "baseline", "--label=bigger", dir.file("small/trelvander.ntp"),
                      dir.file("large/trelvander.ntp")});
  EXPECT_TRUE(contains(named.out, "\nbaseline ") && contains(named.out, "\nbigger ")) << named.out;
}

// Two runs on the same events (here the same rows under two names) are
// compared paired; the rule is said in words.
TEST(Ntpsummary, RunsOnTheSameEventsAreComparedPaired) {
  // The same path is given twice, so the folder names would be equal and the labels are what
  // separates the runs.
  const ProgramResult r =
      run_ntpsummary({"-l", "a", "-l", "b", golden("gen_2000x100"), golden("gen_2000x100")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The expected text includes the line break, so rewording or rewrapping the message means
  // changing this string too.
  EXPECT_TRUE(contains(r.out, "paired when both\nruns scored the same events")) << r.out;
  EXPECT_TRUE(contains(r.out, "\nb    ")) << r.out;
  EXPECT_TRUE(contains(r.out, "0.000000 +- 0.000000, paired")) << r.out;
  EXPECT_TRUE(contains(r.out,
                       "fewest trees whose ROC integral is below the best one's by at most "
                       "one standard\nerror of the difference (DeLong, paired on the same "
                       "events): 90 trees"))
      << r.out;
}

TEST(Ntpsummary, EmptyRunSaysWhatIsMissing) {
  // A run without scans is a valid result, hence status 0 and nothing treated as an error.
  const ProgramResult r = run_ntpsummary({golden("counts_only")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "no scans (ntuple 12 has no rows)")) << r.out;
  const ProgramResult csv = run_ntpsummary({"-f", "csv", golden("counts_only")});
  EXPECT_EQ(lines_of(csv.out).size(), 1u) << csv.out;  // the header only
}

TEST(Ntpsummary, DamagedFileFailsButTheOthersAreSummarised) {
  ScratchDir dir;
  std::string bytes = bdt::test::read_file(golden("gen_std"));
  // Removes exactly one 4096-byte record, so the remaining length is still a whole number of
  // records and the damage cannot be told from an odd size.
  dir.write("short.ntp", bytes.substr(0, bytes.size() - 4096));
  // The damaged file comes first, so the good one is summarised only if the program carries on
  // after a failure. The status still reports that failure.
  const ProgramResult r = run_ntpsummary({dir.file("short.ntp"), golden("gen_std")});
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("ntpsummary: " + dir.file("short.ntp") + ": ", 0), 0u) << r.err;
  EXPECT_TRUE(contains(r.out, "short.ntp (" + dir.file("short.ntp") + "): unreadable")) << r.out;
  EXPECT_TRUE(contains(r.out, "best: 30 trees")) << r.out;
  const ProgramResult missing = run_ntpsummary({dir.file("none.ntp")});
  // A file that does not exist gives 1, like a damaged one; 2 is the status for a bad command
  // line.
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(contains(missing.err, dir.file("none.ntp"))) << missing.err;
}

// A file the writing run did not finish (it outgrew its record quota) is
// not summarised as if it were whole.
TEST(Ntpsummary, UnfinishedFileIsReportedIncomplete) {
  const std::string broken = std::string(BDTEVAL_GOLDEN_BROKEN_DIR) + "/trelvander.ntp";
  const ProgramResult r = run_ntpsummary({"--format=csv", broken});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("ntpsummary: " + broken + ": incomplete file: ", 0), 0u) << r.err;
  EXPECT_EQ(lines_of(r.out).size(), 1u) << r.out;  // the header, no scan
}

TEST(Ntpsummary, HelpAndVersionGoToStandardOutput) {
  const ProgramResult help = run_ntpsummary({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: ntpsummary [OPTIONS] FILE [FILE...]\n", 0), 0u) << help.out;
  const ProgramResult version = run_ntpsummary({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("ntpsummary ", 0), 0u) << version.out;
  // Joined so that one check shows both runs left standard error empty.
  EXPECT_EQ(help.err + version.err, "");
}

// The name becomes the test's suffix through the generator at the end of the table, so it must be
// unique and made of letters and digits.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UsageCase; failures then show the case name instead of raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

// The file names in the table are not created by this test. A missing file alone would give status
// 1, so 2 shows that the command line is judged first. The two error lines are the message and the
// hint.
TEST_P(UsageErrors, ExitTwoWithAHint) {
  const ProgramResult r = run_ntpsummary(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(lines_of(r.err).size(), 2u) << r.err;
  EXPECT_TRUE(contains(r.err, "Try 'ntpsummary --help'")) << r.err;
}

// Several cases are near misses of accepted input: "0.5x" starts as a number, "nan" parses as a
// float, and "bkg=1e-2" uses an exponent, which a yield may have but a target may not. "-f" stands
// last so that no argument is left to serve as its value.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(UsageCase{"NoFile", {}}, UsageCase{"UnknownOption", {"--roc", "a.ntp"}},
                      UsageCase{"UnknownFormat", {"--format=json", "a.ntp"}},
                      UsageCase{"FormatWithoutValue", {"a.ntp", "-f"}},
                      UsageCase{"MoreLabelsThanFiles", {"-l", "x", "-l", "y", "a.ntp"}},
                      UsageCase{"SameLabelTwice", {"-l", "x", "-l", "x", "a.ntp", "b.ntp"}},
                      UsageCase{"CutNotANumber", {"--cut", "0.5x", "a.ntp"}},
                      UsageCase{"CutNaN", {"--cut", "nan", "a.ntp"}},
                      UsageCase{"TargetWithoutSide", {"--target", "0.9", "a.ntp"}},
                      UsageCase{"TargetAboveOne", {"--target", "sig=1.5", "a.ntp"}},
                      UsageCase{"TargetNotAFraction", {"--target", "bkg=1e-2", "a.ntp"}},
                      UsageCase{"YieldNotPositive", {"--signal-yield", "0", "a.ntp"}},
                      UsageCase{"ScanNotANumber", {"--scan", "ten", "a.ntp"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
