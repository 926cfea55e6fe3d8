// Everything the figure shows about one trelvander.ntp, read in two passes
// over each ntuple with constant memory (apart from the few scans kept for
// the purity curves).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "format/ntuple_schema.h"
#include "tools/ntpplot/performance.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/run_summary.h"

namespace bdt::plot {

inline constexpr const format::NtupleSchema& kPerformanceNtuple = format::kPerformanceNtuple;
inline constexpr const format::NtupleSchema& kEventsNtuple = summary::kScoreNtuple;

// Where a ROC curve rests on fewer selected background events than this,
// the figure marks it: its efficiencies are then a matter of a few events.
inline constexpr uint64_t few_background_events = 10;

struct Curve {
  double ntree = 0;
  std::vector<Threshold> points;  // finite eff and purity only, in row order
};

// One scan's ROC curve from ntuple 12, thinned for drawing.
struct RocCurve {
  double ntree = 0;
  double roc_integral = 0;
  std::vector<summary::RocPoint> points;
};

struct FileSummary {
  // Every scan of ntuple 10 in file order.
  std::vector<double> scan_ntrees;
  // Target signal efficiencies (%) and, per target, the background ratio of
  // each scan (none where the scan does not bracket the target).
  std::vector<double> target_effs;
  std::vector<std::vector<std::optional<double>>> ratios;
  // The scans picked for the purity curves.
  std::vector<Curve> curves;
  // Ntuple 12 at its last scan; none when ntuple 12 has no rows.
  std::optional<ScoreDistributions> scores;
  // Ntuple 12 scan by scan: ROC integrals, working points, the verdict.
  summary::RunSummary run;
  // ROC curves at the tree counts of the purity curves (those ntuple 12 has
  // with both classes), and at ntuple 12's last scan with both classes.
  std::vector<RocCurve> roc_curves;
  std::optional<RocCurve> last_roc;
  // Per target efficiency and scan of ntuple 10: the background events
  // selected at that signal efficiency, read off ntuple 12's scan with the
  // same tree count (none when there is no such scan).
  std::vector<std::vector<std::optional<double>>> ratio_background;
};

struct SummaryOptions {
  std::vector<double> target_effs = {30, 50, 70};
  std::size_t max_curves = 6;
  std::size_t score_bins = 40;
};

// What each panel says in place of data when it has none to show; no value
// where it has data. "\n" breaks lines.
struct PanelNotices {
  std::optional<std::string> purity, ratio, scores, roc;
};
PanelNotices notices(const FileSummary& summary);

// Throws ntp::Error when the file is damaged or lacks ntuple 10 or 12 or one
// of the columns the figure needs.
FileSummary summarise(const ntp::NtupleFile& file, const SummaryOptions& options = {});

}  // namespace bdt::plot
