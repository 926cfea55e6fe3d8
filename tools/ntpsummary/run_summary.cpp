#include "tools/ntpsummary/run_summary.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

#include "tools/ntpread/ntp_error.h"

namespace bdt::summary {

std::size_t find_column(const ntp::NtupleInfo& nt, const std::string& name) {
  const auto same = [&name](const std::string& tag) {
    return std::equal(tag.begin(), tag.end(), name.begin(), name.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  for (std::size_t i = 0; i < nt.tags.size() && i < nt.columns; ++i) {
    if (same(nt.tags[i])) return i;
  }
  throw ntp::Error("ntuple " + std::to_string(nt.id) + " has no column " + name);
}

void choose_scans(RunSummary& run) {
  run.best.reset();
  run.fewest.reset();
  for (std::size_t i = 0; i < run.scans.size(); ++i) {
    const auto& area = run.scans[i].roc_integral;
    if (area && (!run.best || *area > *run.scans[*run.best].roc_integral)) run.best = i;
  }
  if (!run.best) return;
  const ScanStats& best = run.scans[*run.best];
  const double floor = *best.roc_integral - *best.roc_integral_error;
  for (std::size_t i = 0; i < run.scans.size(); ++i) {
    const ScanStats& s = run.scans[i];
    if (s.roc_integral && *s.roc_integral >= floor &&
        (!run.fewest || s.ntree < run.scans[*run.fewest].ntree)) {
      run.fewest = i;
    }
  }
}

RunSummary summarise_run(const ntp::NtupleFile& file, const ScanHook& hook) {
  const ntp::NtupleInfo* nt = file.find(score_ntuple);
  if (nt == nullptr) {
    throw ntp::Error("no ntuple " + std::to_string(score_ntuple) +
                     " (signal probability) in this file");
  }
  const std::size_t c_ntree = find_column(*nt, "ntree"), c_boost = find_column(*nt, "boost"),
                    c_signal = find_column(*nt, "signal");
  RunSummary run;
  ScanScores scores;
  std::optional<float> ntree;
  const auto finish_scan = [&] {
    if (!ntree) return;
    scores.sort();
    run.scans.push_back(analyse_scan(static_cast<double>(*ntree), scores));
    if (hook) hook(run.scans.back(), scores);
    scores.clear();
  };
  ntp::RowReader rows = file.rows(*nt);
  for (auto row = rows.next(); !row.empty(); row = rows.next()) {
    const auto value = [&row](std::size_t c) { return std::bit_cast<float>(row[c]); };
    const float t = value(c_ntree);
    if (std::isnan(t)) continue;
    if (ntree && *ntree != t) finish_scan();
    ntree = t;
    scores.add(value(c_boost), value(c_signal));
  }
  finish_scan();
  choose_scans(run);
  return run;
}

}  // namespace bdt::summary
