// A run's trelvander.ntp reduced scan by scan: ntuple 12 (every event's
// score and label at every scan) is streamed once, one scan's scores held at
// a time, so memory is bounded by one scan whatever the size of the file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/scan_analysis.h"

namespace bdt::summary {

inline constexpr int score_ntuple = 12;

// The index of the column whose tag is `name` (case-insensitive); throws
// ntp::Error naming the ntuple when there is none.
std::size_t find_column(const ntp::NtupleInfo& nt, const std::string& name);

struct RunSummary {
  std::vector<ScanStats> scans;  // in file order
  // The scan with the highest ROC integral (the earliest on a tie), and the
  // scan with the fewest trees whose ROC integral is within one standard
  // error (the best scan's Hanley-McNeil estimate) of it. None when no scan
  // has both signal and background events.
  std::optional<std::size_t> best, fewest;
};

// Picks best and fewest for `scans`.
void choose_scans(RunSummary& run);

// Called with every scan's sorted scores before they are dropped, for a
// caller that wants more of a scan (ntpplot keeps a few ROC curves).
using ScanHook = std::function<void(const ScanStats&, const ScanScores&)>;

// Streams ntuple 12. A scan is a run of consecutive rows with the same ntree;
// rows whose ntree is NaN belong to no scan. Throws ntp::Error when the file
// is damaged or lacks ntuple 12 or its ntree, boost or signal column.
RunSummary summarise_run(const ntp::NtupleFile& file, const ScanHook& hook = {});

}  // namespace bdt::summary
