// One scan looked at closely: its working points with intervals, and the
// cuts an analyst asks for (a score threshold, or a target signal or
// background efficiency) with the counts scaled to expected yields, beside
// the cut that maximises S / sqrt(S + B).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/run_summary.h"
#include "tools/ntpsummary/scan_analysis.h"

namespace bdt::summary {

struct CutRequest {
  enum class Kind { score, signal, background } kind = Kind::score;
  float score = 0;    // Kind::score: "score >= score"
  Fraction target{};  // the others: efficiency at least (signal) / at most (background)
  std::string text;   // as given, for the table
};

struct DetailOptions {
  std::optional<double> ntree;  // the scan with this many trees; default the best
  std::vector<CutRequest> cuts;
  // Expected signal and background events before any cut; default the
  // sample's counts.
  std::optional<double> signal_yield, background_yield;
};

struct ScanDetail {
  std::size_t scan = 0;  // index into RunSummary::scans
  double signal_scale = 1, background_scale = 1;
  std::vector<std::pair<CutRequest, Cut>> cuts;
  std::optional<Cut> most_significant;
};

// summarise_run, and the detail of the chosen scan: none when the file has
// no such scan (or no scan with both classes when none is named).
RunSummary summarise_run_in_detail(const ntp::NtupleFile& file, const DetailOptions& options,
                                   std::optional<ScanDetail>& detail);

}  // namespace bdt::summary
