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

ProgramResult run_ntpsummary(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {NTPSUMMARY_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return bdt::test::run_program(argv, "", {}, "/dev/null");
}

std::string golden(const std::string& name) {
  return (fs::path(BDTEVAL_GOLDEN_DIR) / name / "trelvander.ntp").string();
}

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
    if (!fs::is_regular_file(file)) continue;
    const ProgramResult r = run_ntpsummary({file.string()});
    EXPECT_EQ(r.status, 0) << file << "\n" << r.err;
    EXPECT_EQ(r.err, "") << file;
    EXPECT_TRUE(contains(r.out, "\nbest: ") || contains(r.out, "no ROC integral") ||
                contains(r.out, "no scans"))
        << file << "\n"
        << r.out;
  }
}

TEST(Ntpsummary, CsvIsOneTableWithTheVerdictAsFlags) {
  for (const auto& [format, separator] : {std::pair{"csv", ','}, std::pair{"tsv", '\t'}}) {
    const ProgramResult r = run_ntpsummary({"--format", format, golden("gen_2000x100")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 11u) << r.out;
    const auto header = split(lines[0], separator);
    ASSERT_EQ(header.size(), 17u) << lines[0];
    EXPECT_EQ(header[2], "trees");
    EXPECT_EQ(header[3], "roc_integral");
    EXPECT_EQ(header[15], "best");
    EXPECT_EQ(header[16], "fewest");
    std::vector<std::string> best, fewest;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto fields = split(lines[i], separator);
      ASSERT_EQ(fields.size(), header.size()) << lines[i];
      EXPECT_EQ(fields[0], "trelvander.ntp");
      if (fields[15] == "1") best.push_back(fields[2]);
      if (fields[16] == "1") fewest.push_back(fields[2]);
    }
    EXPECT_EQ(best, std::vector<std::string>{"100"});
    EXPECT_EQ(fewest, std::vector<std::string>{"80"});
  }
}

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
  const auto at = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("comparison", 0) == 0; });
  ASSERT_NE(at, lines.end()) << r.out;
  ASSERT_EQ(lines.end() - at, 4) << r.out;  // title, column names, two runs
  // gen_std: best 0.99109 at 30 trees; gen_2000x100: 0.99963 at 100, 80 needed.
  EXPECT_EQ(at[2].rfind("small ", 0), 0u) << at[2];
  EXPECT_TRUE(contains(at[2], "0.99109") && contains(at[2], "-0.00854")) << at[2];
  EXPECT_EQ(at[3].rfind("large ", 0), 0u) << at[3];
  EXPECT_TRUE(contains(at[3], "0.99963") && contains(at[3], " 80 ") && contains(at[3], "best"))
      << at[3];
  // Labels given replace the defaults, in order.
  const ProgramResult named =
      run_ntpsummary({"-l", "baseline", "--label=bigger", dir.file("small/trelvander.ntp"),
                      dir.file("large/trelvander.ntp")});
  EXPECT_TRUE(contains(named.out, "\nbaseline ") && contains(named.out, "\nbigger ")) << named.out;
}

TEST(Ntpsummary, EmptyRunSaysWhatIsMissing) {
  const ProgramResult r = run_ntpsummary({golden("counts_only")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "no scans (ntuple 12 has no rows)")) << r.out;
  const ProgramResult csv = run_ntpsummary({"-f", "csv", golden("counts_only")});
  EXPECT_EQ(lines_of(csv.out).size(), 1u) << csv.out;  // the header only
}

TEST(Ntpsummary, DamagedFileFailsButTheOthersAreSummarised) {
  ScratchDir dir;
  std::string bytes = bdt::test::read_file(golden("gen_std"));
  dir.write("short.ntp", bytes.substr(0, bytes.size() - 4096));
  const ProgramResult r = run_ntpsummary({dir.file("short.ntp"), golden("gen_std")});
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("ntpsummary: " + dir.file("short.ntp") + ": ", 0), 0u) << r.err;
  EXPECT_TRUE(contains(r.out, "short.ntp (" + dir.file("short.ntp") + "): unreadable")) << r.out;
  EXPECT_TRUE(contains(r.out, "best: 30 trees")) << r.out;
  const ProgramResult missing = run_ntpsummary({dir.file("none.ntp")});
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
  EXPECT_EQ(help.err + version.err, "");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithAHint) {
  const ProgramResult r = run_ntpsummary(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(lines_of(r.err).size(), 2u) << r.err;
  EXPECT_TRUE(contains(r.err, "Try 'ntpsummary --help'")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(UsageCase{"NoFile", {}}, UsageCase{"UnknownOption", {"--roc", "a.ntp"}},
                      UsageCase{"UnknownFormat", {"--format=json", "a.ntp"}},
                      UsageCase{"FormatWithoutValue", {"a.ntp", "-f"}},
                      UsageCase{"MoreLabelsThanFiles", {"-l", "x", "-l", "y", "a.ntp"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
