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
inline constexpr uint64_t kFewBackgroundEvents = 10;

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
  // The background-ratio panel, from ntuple 12 as ntpsummary's working
  // points: target signal efficiencies (%), and per target and scan of
  // ntuple 12 (ratio_ntrees) the ratio 100 * eps_B / eps_S of the cut with
  // the least background that keeps at least the target share of the
  // signal, and the background events that cut selects. None where the scan
  // lacks a class.
  std::vector<double> target_effs;
  std::vector<double> ratio_ntrees;
  std::vector<std::vector<std::optional<double>>> ratios;
  std::vector<std::vector<std::optional<double>>> ratio_background;
  // The tree counts whose curves are drawn: those asked for (or a spread of
  // the scans), always with the best scan and the fewest trees needed.
  std::vector<double> drawn_ntrees;
  // Purity curves (ntuple 10) at the drawn tree counts ntuple 10 has.
  std::vector<Curve> curves;
  // Ntuple 12 at its last scan; none when ntuple 12 has no rows.
  std::optional<ScoreDistributions> scores;
  // Ntuple 12 scan by scan: ROC integrals, working points, the verdict.
  summary::RunSummary run;
  // ROC curves at the drawn tree counts (those with both classes), and at
  // ntuple 12's last scan with both classes.
  std::vector<RocCurve> roc_curves;
  std::optional<RocCurve> last_roc;
};

// Target signal efficiencies must be among ntpsummary's working points.
struct SummaryOptions {
  std::vector<double> target_effs = {30, 50, 70};
  std::vector<double> trees;      // the tree counts to draw; empty: a spread
  std::size_t spread_curves = 4;  // the spread's size, before best and fewest
  std::size_t score_bins = 40;
};

// What each panel says in place of data when it has none to show; no value
// where it has data. "\n" breaks lines.
struct PanelNotices {
  std::optional<std::string> purity, ratio, scores, roc;
};
PanelNotices notices(const FileSummary& summary);

// Throws ntp::Error when the file is damaged or lacks ntuple 10 or 12 or one
// of the columns the figure needs, or has no scan of a tree count asked for.
FileSummary summarise(const ntp::NtupleFile& file, const SummaryOptions& options = {});

}  // namespace bdt::plot
