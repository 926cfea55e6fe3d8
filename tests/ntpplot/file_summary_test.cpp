// The figure's numbers read from golden files, checked against values worked
// out by hand from their dumps.
#include "tools/ntpplot/file_summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>

#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::plot {
namespace {
namespace fs = std::filesystem;

std::string golden(const std::string& root, const std::string& name) {
  return (fs::path(root) / name / "trelvander.ntp").string();
}

// A missing fixture fails the test (the open throws), it is never skipped.
#define OPEN_GOLDEN(var, path) const ntp::NtupleFile var = ntp::NtupleFile::open(path)

double fraction_sum(const Histogram& h) {
  double sum = 0;
  for (std::size_t i = 0; i < h.bins(); ++i) sum += h.fraction(i);
  return sum;
}

TEST(FileSummary, GeneratedModel) {
  OPEN_GOLDEN(file, golden(BDTEVAL_GOLDEN_DIR, "gen_2000x100"));
  const FileSummary s = summarise(file);
  const std::vector<double> scans = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  EXPECT_EQ(s.scan_ntrees, scans);
  EXPECT_EQ(s.ratio_ntrees, scans);
  ASSERT_EQ(s.target_effs, (std::vector<double>{30, 50, 70}));
  ASSERT_EQ(s.ratios.size(), 3u);
  for (const auto& per_target : s.ratios) ASSERT_EQ(per_target.size(), scans.size());
  // First scan: the cuts of ntpsummary's working points (bkg@sig30% 0.80,
  // bkg@sig50% 2.60, bkg@sig70% 7.80 of 1000 background events) keep 329,
  // 502 and 704 of 1000 signal events: eps_B / eps_S is 8/329, 26/502, 78/704.
  ASSERT_TRUE(s.ratios[0][0] && s.ratios[1][0] && s.ratios[2][0]);
  EXPECT_DOUBLE_EQ(*s.ratios[0][0], 100.0 * 8 / 329);
  EXPECT_DOUBLE_EQ(*s.ratios[1][0], 100.0 * 26 / 502);
  EXPECT_DOUBLE_EQ(*s.ratios[2][0], 100.0 * 78 / 704);
  // The figure and the table agree: the same cuts, at every scan.
  for (std::size_t i = 0; i < scans.size(); ++i) {
    const summary::ScanStats& scan = s.run.scans[i];
    for (std::size_t t = 0; t < 3; ++t) {
      const summary::Cut& cut = *scan.cut_at_sig[t];  // 30, 50, 70 % come first
      EXPECT_DOUBLE_EQ(*s.ratio_background[t][i], static_cast<double>(cut.background));
      EXPECT_DOUBLE_EQ(*s.ratios[t][i], 100.0 * (static_cast<double>(cut.background) / 1000) /
                                            (static_cast<double>(cut.signal) / 1000));
    }
  }

  // A spread of four, with the best scan (100) and the fewest trees (90).
  std::vector<double> curves;
  for (const Curve& c : s.curves) curves.push_back(c.ntree);
  EXPECT_EQ(curves, (std::vector<double>{10, 20, 50, 90, 100}));
  EXPECT_EQ(s.drawn_ntrees, curves);
  // Chosen tree counts, the best and the fewest always among them.
  SummaryOptions chosen;
  chosen.trees = {30, 10};
  EXPECT_EQ(summarise(file, chosen).drawn_ntrees, (std::vector<double>{10, 30, 90, 100}));
  chosen.trees = {35};
  EXPECT_THROW(summarise(file, chosen), ntp::Error);
  // 11 thresholds at 10 trees, the last selecting nothing (purity NaN).
  EXPECT_EQ(s.curves.front().points.size(), 10u);

  ASSERT_TRUE(s.scores);
  EXPECT_EQ(s.scores->ntree, 100);
  EXPECT_EQ(s.scores->signal.entries(), 1000u);
  EXPECT_EQ(s.scores->background.entries(), 1000u);
  EXPECT_EQ(s.scores->non_finite + s.scores->unlabelled, 0u);
  EXPECT_NEAR(fraction_sum(s.scores->signal), 1.0, 1e-12);
  EXPECT_NEAR(fraction_sum(s.scores->background), 1.0, 1e-12);
  const PanelNotices n = notices(s);
  EXPECT_FALSE(n.purity || n.ratio || n.scores);
}

// The ROC curves follow the purity curves' tree counts; the last one is the
// last scan; background counts at the ratio panel's targets come from the
// same scans of ntuple 12.
TEST(FileSummary, RocCurvesAndBackgroundCounts) {
  OPEN_GOLDEN(file, golden(BDTEVAL_GOLDEN_DIR, "gen_2000x100"));
  const FileSummary s = summarise(file);
  ASSERT_EQ(s.roc_curves.size(), s.curves.size());
  for (std::size_t i = 0; i < s.curves.size(); ++i) {
    const RocCurve& roc = s.roc_curves[i];
    EXPECT_EQ(roc.ntree, s.curves[i].ntree);
    ASSERT_GE(roc.points.size(), 2u);
    EXPECT_EQ(roc.points.front().sig_eff, 0);
    EXPECT_EQ(roc.points.back().bkg_eff, 1);
    // The legend's number is the scan's ROC integral.
    for (const summary::ScanStats& scan : s.run.scans) {
      if (scan.ntree == roc.ntree) { EXPECT_EQ(roc.roc_integral, scan.roc_integral); }
    }
  }
  ASSERT_TRUE(s.last_roc);
  EXPECT_EQ(s.last_roc->ntree, 100);
  EXPECT_NEAR(s.last_roc->roc_integral, 0.99963, 5e-6);
  ASSERT_EQ(s.ratio_background.size(), 3u);
  for (const auto& per_target : s.ratio_background) ASSERT_EQ(per_target.size(), 10u);
  // 10 trees, 30 % signal efficiency: background efficiency 0.8 % of 1000.
  ASSERT_TRUE(s.ratio_background[0][0]);
  EXPECT_NEAR(*s.ratio_background[0][0], 8.0, 1e-9);
  EXPECT_FALSE(notices(s).roc);
}

TEST(FileSummary, RunWithoutSignalHasNoRocCurve) {
  OPEN_GOLDEN(file, golden(BDTEVAL_GOLDEN_DIR, "nsig0"));
  const FileSummary s = summarise(file);
  EXPECT_EQ(s.run.scans.size(), 1u);
  EXPECT_FALSE(s.last_roc);
  EXPECT_TRUE(s.roc_curves.empty());
  EXPECT_EQ(notices(s).roc, "no scan has both signal\nand background events");
}

TEST(FileSummary, WorkedExample) {
  OPEN_GOLDEN(file, golden(BDTEVAL_GOLDEN_DIR, "worked_example"));
  const FileSummary s = summarise(file);
  EXPECT_EQ(s.scan_ntrees, (std::vector<double>{10}));
  // Signal 3.0 and 1.0 above background 0.5 and -1.0: the cut at 1.0 keeps
  // all signal and no background, at every target.
  EXPECT_EQ(s.ratios[0][0], 0.0);
  EXPECT_EQ(s.ratios[1][0], 0.0);
  EXPECT_EQ(s.ratios[2][0], 0.0);
  ASSERT_EQ(s.curves.size(), 1u);
  EXPECT_EQ(s.curves[0].points.size(), 7u);
  // Scores 3.0 and 1.0 (signal), 0.5 and -1.0 (background): the bins run
  // from -1 to 3.
  ASSERT_TRUE(s.scores);
  const Histogram& sig = s.scores->signal;
  const Histogram& bkg = s.scores->background;
  EXPECT_EQ(sig.lo(), -1);
  EXPECT_EQ(sig.hi(), 3);
  EXPECT_EQ(sig.count(sig.bins() - 1), 1u);
  EXPECT_EQ(sig.count(sig.bins() / 2), 1u);
  EXPECT_EQ(bkg.count(0), 1u);
  EXPECT_EQ(bkg.count(bkg.bins() * 3 / 8), 1u);
}

TEST(FileSummary, FileWithNoRows) {
  OPEN_GOLDEN(file, golden(BDTEVAL_GOLDEN_DIR, "tree_num0"));
  const FileSummary s = summarise(file);
  EXPECT_TRUE(s.scan_ntrees.empty());
  EXPECT_TRUE(s.curves.empty());
  for (const auto& per_target : s.ratios) EXPECT_TRUE(per_target.empty());
  EXPECT_FALSE(s.scores);
  const PanelNotices n = notices(s);
  EXPECT_EQ(n.purity, "no scans in this file");
  EXPECT_EQ(n.ratio, "no scans in ntuple 12");
  EXPECT_EQ(n.scores, "no scans in this file");
  EXPECT_EQ(n.roc, "no scans in ntuple 12");
}

// Random bit patterns in every column: NaNs, infinities, huge values.
TEST(FileSummary, ArbitraryValuesAreContained) {
  OPEN_GOLDEN(file, golden(BDTEVAL_GOLDEN_QE_DIR, "g20k"));
  const FileSummary s = summarise(file);
  EXPECT_LE(s.curves.size(), 6u);
  ASSERT_TRUE(s.scores);
  EXPECT_EQ(s.scores->ntree, 200);
  const ScoreDistributions& d = *s.scores;
  EXPECT_EQ(d.signal.entries() + d.background.entries() + d.non_finite + d.unlabelled, 9849u);
  EXPECT_EQ(d.signal.outside() + d.background.outside(), 0u);
}

}  // namespace
}  // namespace bdt::plot
