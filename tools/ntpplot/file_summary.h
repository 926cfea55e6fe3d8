// Everything the figure shows about one trelvander.ntp, read in two passes
// over each ntuple with constant memory (apart from the few scans kept for
// the purity curves).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpplot/performance.h"

namespace bdt::plot {

inline constexpr int performance_ntuple = 10;
inline constexpr int events_ntuple = 12;

struct Curve {
  double ntree = 0;
  std::vector<Threshold> points;  // finite eff and purity only, in row order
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
};

struct SummaryOptions {
  std::vector<double> target_effs = {30, 50, 70};
  std::size_t max_curves = 6;
  std::size_t score_bins = 40;
};

// What each panel says in place of data when it has none to show; no value
// where it has data. "\n" breaks lines.
struct PanelNotices {
  std::optional<std::string> purity, ratio, scores;
};
PanelNotices notices(const FileSummary& summary);

// Throws ntp::Error when the file is damaged or lacks ntuple 10 or 12 or one
// of the columns the figure needs.
FileSummary summarise(const ntp::NtupleFile& file, const SummaryOptions& options = {});

}  // namespace bdt::plot
