// A run's trelvander.ntp reduced scan by scan: ntuple 12 (every event's
// score and label at every scan) is streamed once, one scan's scores held at
// a time, so memory is bounded by one scan whatever the size of the file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "format/ntuple_schema.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/delong.h"
#include "tools/ntpsummary/scan_analysis.h"

namespace bdt::summary {

// The ntuple of the event scores, one row per event at every cut scan.
inline constexpr const format::NtupleSchema& kScoreNtuple = format::kProbabilityNtuple;

// The index of the column whose tag is `name` (case-insensitive); throws
// ntp::Error naming the ntuple when there is none.
std::size_t find_column(const ntp::NtupleInfo& nt, const std::string& name);

struct RunSummary {
  std::vector<ScanStats> scans;  // in file order
  // A digest of each scan's events: every column but ntree and boost, row by
  // row. Equal digests mean the same events in the same order.
  std::vector<uint64_t> event_digests;
  // The scan with the highest ROC integral (the earliest on a tie), and the
  // scan with the fewest trees whose ROC integral is below the best one's by
  // no more than the standard error of the difference (DeLong, paired on
  // the same events). None when no scan has both signal and background
  // events.
  std::optional<std::size_t> best, fewest;
  // Per scan: the best scan's ROC integral minus this one's; none without
  // a ROC integral.
  std::vector<std::optional<Difference>> to_best;
  // The best scan's placement values, to compare runs.
  Placements best_placements;
};

// Picks best from the ROC integrals of `scans`, then fewest from to_best.
void choose_best(RunSummary& run);
void choose_fewest(RunSummary& run);

// Two runs' best scans compared, a's ROC integral minus b's: paired when
// both have the same events (the same digest and counts). None unless both
// have a best scan.
std::optional<Difference> compare_best(const RunSummary& a, const RunSummary& b);

// Called with every scan's sorted scores before they are dropped, for a
// caller that wants more of a scan (ntpplot keeps a few ROC curves).
using ScanHook = std::function<void(const ScanStats&, const ScanScores&)>;

// Streams ntuple 12, twice when it has more than one scan (the second pass
// pairs every scan with the best). A scan is a run of consecutive rows with
// the same ntree; rows whose ntree is NaN belong to no scan. Throws
// ntp::Error when the file is damaged or lacks ntuple 12 or its ntree, boost
// or signal column.
RunSummary summarise_run(const ntp::NtupleFile& file, const ScanHook& hook = {});

}  // namespace bdt::summary
