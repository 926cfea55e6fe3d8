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
    if (label == 1) scans.back().sig.push_back(score);
    if (label == -1) scans.back().bkg.push_back(score);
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
      for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
        EXPECT_NEAR(*s.sig_eff_at_bkg[k],
                    *test::direct_sig_eff_at_bkg(d.sig, d.bkg, kBkgEffPoints[k] / 100.0), 1e-12);
      }
      for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
        EXPECT_NEAR(*s.bkg_eff_at_sig[k],
                    *test::direct_bkg_eff_at_sig(d.sig, d.bkg, kSigEffPoints[k] / 100.0), 1e-12);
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
  // Paired on the same events, 90 trees are 0.000066 +- 0.000084 below the
  // best; 80 trees, 0.000225 +- 0.000130, are not within one error (the
  // unpaired Hanley-McNeil error of the best, 0.00043, would take them).
  EXPECT_EQ(run.scans[*run.fewest].ntree, 90);
  const Difference& at80 = *run.to_best[7];
  EXPECT_TRUE(at80.paired);
  EXPECT_NEAR(at80.delta, 0.000225, 5e-7);
  EXPECT_NEAR(at80.error, 0.000130, 5e-7);
  EXPECT_EQ(run.event_digests.front(), run.event_digests.back());
}

// Two runs on the same events are compared paired, as two scans of one run
// are: a run whose best is the 80-tree scan of gen_2000x100 against the
// file's own best gives the scans' paired difference. With other events
// (another digest) the errors are added in quadrature instead.
TEST(RunSummary, RunsOnTheSameEventsAreComparedPaired) {
  const fs::path path = fs::path(BDTEVAL_GOLDEN_DIR) / "gen_2000x100" / "trelvander.ntp";
  Placements at80;
  const RunSummary a = summarise_run(ntp::NtupleFile::open(path.string()),
                                     [&](const ScanStats& stats, const ScanScores& scores) {
                                       if (stats.ntree == 80) at80 = placements(scores);
                                     });
  RunSummary b = a;
  b.best = 7;
  b.best_placements = at80;
  const auto d = compare_best(a, b);
  ASSERT_TRUE(d && d->paired);
  EXPECT_DOUBLE_EQ(d->delta, a.to_best[7]->delta);
  EXPECT_NEAR(d->error, a.to_best[7]->error, 1e-15);
  b.event_digests[7] ^= 1;
  const auto u = compare_best(a, b);
  ASSERT_TRUE(u && !u->paired);
  EXPECT_DOUBLE_EQ(u->delta, d->delta);
  EXPECT_GT(u->error, 1.5 * d->error);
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
  double error;  // the same error of the difference to the best for every scan
  std::optional<double> best, fewest;  // ntree
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// Values exact in binary, so that "within" is decided exactly.
const ChoiceCase choice_cases[] = {
    {"RisingThenFlat", {{10, 0.5}, {20, 0.875}, {30, 0.9375}, {40, 0.90625}}, 0.0625, 30, 20},
    {"WithinErrorIsInclusive", {{10, 0.75}, {20, 0.875}}, 0.125, 20, 10},
    {"TieTakesTheEarlier", {{10, 0.5}, {20, 0.75}, {30, 0.75}}, 0.0, 20, 20},
    {"BestFirst", {{10, 0.875}, {20, 0.5}}, 0.125, 10, 10},
    {"UnsortedTreeCounts", {{50, 0.875}, {10, 0.8125}, {30, 0.9375}}, 0.125, 30, 10},
    {"OutsideTheErrorIsNotEnough", {{50, 0.875}, {10, 0.8125}, {30, 0.9375}}, 0.0625, 30, 30},
    {"ScansWithoutRocAreSkipped", {{10, std::nullopt}, {20, 0.75}}, 0.125, 20, 20},
    {"NoRocAtAll", {{10, std::nullopt}}, 0.125, std::nullopt, std::nullopt},
    {"NoScans", {}, 0.125, std::nullopt, std::nullopt},
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, BestAndFewest) {
  const ChoiceCase& c = GetParam();
  RunSummary run;
  for (const auto& [ntree, area] : c.scans) {
    ScanStats s;
    s.ntree = ntree;
    s.roc_integral = area;
    run.scans.push_back(s);
  }
  choose_best(run);
  run.to_best.assign(run.scans.size(), std::nullopt);
  for (std::size_t i = 0; i < run.scans.size(); ++i) {
    if (!run.scans[i].roc_integral) continue;
    const double delta = *run.scans[*run.best].roc_integral - *run.scans[i].roc_integral;
    run.to_best[i] = Difference{delta, i == *run.best ? 0.0 : c.error, true};
  }
  choose_fewest(run);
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
