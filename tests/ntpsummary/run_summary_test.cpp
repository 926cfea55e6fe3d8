// Whole files reduced scan by scan: every golden file against the direct
// computation on its rows, the choice of the best scan and of the fewest
// trees, and the default names of runs.
#include "tools/ntpsummary/run_summary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ntpsummary/direct_roc.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/run_labels.h"

namespace bdt::summary {
namespace {
namespace fs = std::filesystem;

std::vector<fs::path> golden_files() {
  std::vector<fs::path> files;
  for (const char* root : {BDTEVAL_GOLDEN_DIR, BDTEVAL_GOLDEN_QE_DIR}) {
    for (const auto& entry : fs::directory_iterator(root)) {
      if (fs::is_regular_file(entry.path() / "trelvander.ntp"))
        files.push_back(entry.path() / "trelvander.ntp");
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct DirectScan {
  float ntree;
  std::vector<float> sig, bkg;
};

// The scans of ntuple 12 read row by row, columns 1, 5 and 6 (ntree, boost,
// signal) as bdteval writes them; labels other than +-1 in no class.
std::vector<DirectScan> direct_scans(const ntp::NtupleFile& file) {
  std::vector<DirectScan> scans;
  ntp::RowReader rows = file.rows(*file.find(12));
  for (auto row = rows.next(); !row.empty(); row = rows.next()) {
    const float ntree = std::bit_cast<float>(row[0]), score = std::bit_cast<float>(row[4]),
                label = std::bit_cast<float>(row[5]);
    if (scans.empty() || scans.back().ntree != ntree) scans.push_back({ntree, {}, {}});
    if (label > 0) scans.back().sig.push_back(score);
    if (label < 0) scans.back().bkg.push_back(score);
  }
  return scans;
}

TEST(RunSummary, EveryGoldenFileAgreesWithTheDirectComputation) {
  const auto files = golden_files();
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const ntp::NtupleFile file = ntp::NtupleFile::open(path.string());
    const RunSummary run = summarise_run(file);
    const std::vector<DirectScan> direct = direct_scans(file);
    ASSERT_EQ(run.scans.size(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
      const ScanStats& s = run.scans[i];
      const DirectScan& d = direct[i];
      EXPECT_EQ(s.ntree, d.ntree);
      EXPECT_EQ(s.signal, d.sig.size());
      EXPECT_EQ(s.background, d.bkg.size());
      const auto area = test::direct_roc_integral(d.sig, d.bkg);
      ASSERT_EQ(s.roc_integral.has_value(), area.has_value());
      if (!area) continue;
      EXPECT_NEAR(*s.roc_integral, *area, 1e-12);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(*s.sig_eff_at_bkg[k],
                    *test::direct_sig_eff_at_bkg(d.sig, d.bkg, bkg_eff_points[k] / 100.0), 1e-12);
        EXPECT_NEAR(*s.bkg_eff_at_sig[k],
                    *test::direct_bkg_eff_at_sig(d.sig, d.bkg, sig_eff_points[k] / 100.0), 1e-12);
      }
    }
    EXPECT_EQ(run.best.has_value(), run.fewest.has_value());
  }
}

// Values of the generated 2000-event, 100-tree case, for the verdict.
TEST(RunSummary, GeneratedModelVerdict) {
  const fs::path path = fs::path(BDTEVAL_GOLDEN_DIR) / "gen_2000x100" / "trelvander.ntp";
  const RunSummary run = summarise_run(ntp::NtupleFile::open(path.string()));
  ASSERT_EQ(run.scans.size(), 10u);
  ASSERT_TRUE(run.best && run.fewest);
  EXPECT_EQ(run.scans[*run.best].ntree, 100);
  // 80 trees: 0.99940 >= 0.99963 - 0.00043; 70 trees (0.99879) is not.
  EXPECT_EQ(run.scans[*run.fewest].ntree, 80);
}

TEST(RunSummary, MissingNtupleOrColumnIsAnError) {
  const fs::path path = fs::path(BDTEVAL_GOLDEN_DIR) / "worked_example" / "trelvander.ntp";
  const ntp::NtupleFile file = ntp::NtupleFile::open(path.string());
  EXPECT_THROW(find_column(*file.find(10), "boost"), ntp::Error);
  EXPECT_EQ(find_column(*file.find(12), "BOOST"), 4u);
}

struct ChoiceCase {
  const char* name;
  std::vector<std::pair<double, std::optional<double>>> scans;  // ntree, ROC integral
  double error;                        // the same standard error for every scan
  std::optional<double> best, fewest;  // ntree
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const ChoiceCase choice_cases[] = {
    {"RisingThenFlat", {{10, 0.90}, {20, 0.95}, {30, 0.96}, {40, 0.955}}, 0.01, 30, 20},
    {"WithinErrorIsInclusive", {{10, 0.94}, {20, 0.95}}, 0.01, 20, 10},
    {"TieTakesTheEarlier", {{10, 0.9}, {20, 0.97}, {30, 0.97}}, 0.0, 20, 20},
    {"BestFirst", {{10, 0.99}, {20, 0.80}}, 0.001, 10, 10},
    {"UnsortedTreeCounts", {{50, 0.95}, {10, 0.949}, {30, 0.96}}, 0.02, 30, 10},
    {"OutsideTheErrorIsNotEnough", {{50, 0.95}, {10, 0.949}, {30, 0.96}}, 0.005, 30, 30},
    {"ScansWithoutRocAreSkipped", {{10, std::nullopt}, {20, 0.7}}, 0.1, 20, 20},
    {"NoRocAtAll", {{10, std::nullopt}}, 0.1, std::nullopt, std::nullopt},
    {"NoScans", {}, 0.1, std::nullopt, std::nullopt},
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, BestAndFewest) {
  const ChoiceCase& c = GetParam();
  RunSummary run;
  for (const auto& [ntree, area] : c.scans) {
    ScanStats s;
    s.ntree = ntree;
    s.roc_integral = area;
    if (area) s.roc_integral_error = c.error;
    run.scans.push_back(s);
  }
  choose_scans(run);
  const auto ntree_of = [&](const std::optional<std::size_t>& i) -> std::optional<double> {
    if (!i) return std::nullopt;
    return run.scans[*i].ntree;
  };
  EXPECT_EQ(ntree_of(run.best), c.best);
  EXPECT_EQ(ntree_of(run.fewest), c.fewest);
}

INSTANTIATE_TEST_SUITE_P(Table, Choice, ::testing::ValuesIn(choice_cases),
                         [](const auto& p) { return std::string(p.param.name); });

struct LabelCase {
  const char* name;
  std::vector<std::string> paths, given, expected;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

const LabelCase label_cases[] = {
    {"DistinctFileNames", {"a/x.ntp", "a/y.ntp"}, {}, {"x.ntp", "y.ntp"}},
    {"SameFileNamesUseFolders",
     {"runs/old/trelvander.ntp", "runs/new/trelvander.ntp"},
     {},
     {"old", "new"}},
    {"SameFoldersTooUsePaths",
     {"a/run/trelvander.ntp", "b/run/trelvander.ntp"},
     {},
     {"a/run/trelvander.ntp", "b/run/trelvander.ntp"}},
    {"GivenLabelsComeFirst",
     {"old/trelvander.ntp", "new/trelvander.ntp"},
     {"baseline"},
     {"baseline", "new"}},
    {"OneFile", {"trelvander.ntp"}, {}, {"trelvander.ntp"}},
};

class Labels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Labels, Default) {
  EXPECT_EQ(run_labels(GetParam().paths, GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Labels, ::testing::ValuesIn(label_cases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RunDisplayName, NamesTheFolderEvenInTheCurrentDirectory) {
  EXPECT_EQ(run_display_name("runs/new/trelvander.ntp"), "new/trelvander.ntp");
  const std::string here = fs::current_path().filename().string();
  EXPECT_EQ(run_display_name("trelvander.ntp"), here + "/trelvander.ntp");
}

}  // namespace
}  // namespace bdt::summary
