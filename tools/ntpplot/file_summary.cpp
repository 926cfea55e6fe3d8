/*
 * Reduces one open ntuple file to the plain values that the panels show. The ROC step streams
 * ntuple 12 through summarise_run(), keeps a thinned curve per tree count and settles which counts
 * are drawn; the purity step then picks the scans of ntuple 10 at those counts. The score step
 * reads the events twice, first for the range and then to fill the histograms. notices() works on
 * the finished summary alone and words what a panel says when it has nothing to draw.
 */
#include "tools/ntpplot/file_summary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tools/ntpread/ntp_error.h"

namespace bdt::plot {
namespace {

const ntp::NtupleInfo& ntuple(const ntp::NtupleFile& file, const format::NtupleSchema& schema) {
  const ntp::NtupleInfo* nt = file.find(schema.id);
  if (nt == nullptr) {
    throw ntp::Error("no ntuple " + std::to_string(schema.id) + " (" + std::string(schema.title) +
                     ") in this file");
  }
  return *nt;
}

std::size_t column(const ntp::NtupleInfo& nt, const std::string& name) {
  return summary::find_column(nt, name);
}

// Reinterprets the 32 bits of the word as a float instead of converting its integer value:
// 0x3f800000 gives 1.0, not 1065353216.
double value(std::span<const uint32_t> row, std::size_t i) {
  return static_cast<double>(std::bit_cast<float>(row[i]));
}

// Calls visit(row) for every row of the ntuple, in order.
template <typename Visit>
void for_each_row(const ntp::NtupleFile& file, const ntp::NtupleInfo& nt, Visit visit) {
  ntp::RowReader rows = file.rows(nt);
  // An empty row is the reader's end marker.
  for (auto row = rows.next(); !row.empty(); row = rows.next()) visit(row);
}

// The purity curves: the rows of ntuple 10's scans at the drawn tree counts
// (the first scan of each).
void summarise_scans(const ntp::NtupleFile& file, FileSummary& out) {
  const ntp::NtupleInfo& nt = ntuple(file, kPerformanceNtuple);
  const std::size_t c_ntree = column(nt, "ntree"), c_eff = column(nt, "eff"),
                    c_purity = column(nt, "purity"), c_ratio = column(nt, "ratio");
  // Counts still waiting for a curve. Each is erased when its first scan arrives, so a later scan
  // with the same count is listed in scan_ntrees but adds no second curve.
  std::set<double> wanted(out.drawn_ntrees.begin(), out.drawn_ntrees.end());
  ScanSplitter scans([&](double ntree, std::span<const Threshold> rows) {
    out.scan_ntrees.push_back(ntree);
    if (wanted.erase(ntree) == 0) return;
    Curve curve{ntree, {}};
    for (const Threshold& t : rows) {
      if (std::isfinite(t.eff) && std::isfinite(t.purity)) curve.points.push_back(t);
    }
    out.curves.push_back(std::move(curve));
  });
  for_each_row(file, nt, [&](std::span<const uint32_t> row) {
    scans.add(value(row, c_ntree),
              Threshold{value(row, c_eff), value(row, c_purity), value(row, c_ratio)});
  });
  // The splitter hands over a scan only when the next one starts, so without this call the last
  // scan would be missing.
  scans.finish();
  // Curves arrive in file order; this puts them in ascending order of tree count, as drawn_ntrees
  // already is.
  std::sort(out.curves.begin(), out.curves.end(),
            [](const Curve& a, const Curve& b) { return a.ntree < b.ntree; });
}

void summarise_scores(const ntp::NtupleFile& file, const SummaryOptions& options,
                      FileSummary& out) {
  const ntp::NtupleInfo& nt = ntuple(file, kEventsNtuple);
  const std::size_t c_ntree = column(nt, "ntree"), c_boost = column(nt, "boost"),
                    c_signal = column(nt, "signal");
  // The columns are looked up before this return, so a missing column is an error even when the
  // ntuple has no rows. The scores then stay unset, which notices() reports.
  if (nt.entries == 0) return;
  LastScanRange range;
  for_each_row(file, nt, [&](std::span<const uint32_t> row) {
    range.add(value(row, c_ntree), value(row, c_boost));
  });
  if (!range.has_scan()) return;
  // The bin edges are fixed here from the completed first pass, which is why the rows have to be
  // read a second time to be binned.
  ScoreHistogrammer histograms(range, options.score_bins);
  for_each_row(file, nt, [&](std::span<const uint32_t> row) {
    histograms.add(value(row, c_ntree), value(row, c_boost), value(row, c_signal));
  });
  out.scores = histograms.result();
}

// The caller must have checked that roc_integral holds a value, since it is dereferenced here.
RocCurve roc_of(const summary::ScanStats& stats, const summary::ScanScores& scores) {
  return {stats.ntree, *stats.roc_integral,
          summary::roc_curve(scores, 0.002, kFewBackgroundEvents)};
}

// Formats with %g so that messages show 100 rather than the 100.000000 of std::to_string.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string scan_list(const std::vector<double>& ntrees) {
  std::string out;
  for (double n : ntrees) out += (out.empty() ? "" : ", ") + number(n);
  return out.empty() ? "none" : out;
}

// The scan-by-scan ROC summary of ntuple 12, a thinned ROC curve of every
// scan with both classes kept until the drawn ones are known (a few
// thousand points each), then the drawn tree counts and the ratio panel.
void summarise_roc(const ntp::NtupleFile& file, const SummaryOptions& options, FileSummary& out) {
  std::map<double, RocCurve> curves;
  // The callback runs once per scan while the file is read. A scan without a ROC integral is
  // passed over; for a repeated tree count the first curve is kept, whereas last_roc is
  // overwritten each time and ends as the last scan that has one.
  out.run = summary::summarise_run(
      file, [&](const summary::ScanStats& stats, const summary::ScanScores& scores) {
        if (!stats.roc_integral) return;
        if (!curves.contains(stats.ntree)) curves.emplace(stats.ntree, roc_of(stats, scores));
        out.last_roc = roc_of(stats, scores);
      });
  std::vector<double> with_roc;
  for (const auto& [ntree, curve] : curves) with_roc.push_back(ntree);
  std::set<double> drawn;
  if (options.trees.empty()) {
    // pick_scans() returns indices into with_roc, which is ascending because it comes from the
    // map's keys.
    for (std::size_t i : pick_scans(with_roc, options.spread_curves)) drawn.insert(with_roc[i]);
  } else {
    for (double n : options.trees) {
      if (!curves.contains(n)) {
        throw ntp::Error(
            "no scan with " + number(n) +
            " trees and both signal and background events (scans: " + scan_list(with_roc) + ")");
      }
      drawn.insert(n);
    }
  }
  // The set absorbs duplicates, so a best scan that is already among the drawn counts adds no
  // second curve.
  for (const auto& index : {out.run.best, out.run.fewest}) {
    if (index) drawn.insert(out.run.scans[*index].ntree);
  }
  out.drawn_ntrees.assign(drawn.begin(), drawn.end());
  for (double n : out.drawn_ntrees) out.roc_curves.push_back(curves.at(n));

  out.target_effs = options.target_effs;
  out.ratios.assign(out.target_effs.size(), {});
  out.ratio_background.assign(out.target_effs.size(), {});
  for (const summary::ScanStats& s : out.run.scans) out.ratio_ntrees.push_back(s.ntree);
  for (std::size_t t = 0; t < out.target_effs.size(); ++t) {
    // The match is exact, with no tolerance: a target has to equal one of the listed points, and
    // its position k then selects the cut in every scan's cut_at_sig.
    const auto point =
        std::find(summary::kSigEffPoints.begin(), summary::kSigEffPoints.end(), out.target_effs[t]);
    if (point == summary::kSigEffPoints.end()) {
      throw ntp::Error("no working point at " + number(out.target_effs[t]) + " %");
    }
    const auto k = static_cast<std::size_t>(point - summary::kSigEffPoints.begin());
    for (const summary::ScanStats& s : out.run.scans) {
      std::optional<double> ratio, selected;
      if (const auto& cut = s.cut_at_sig[k]) {
        const double eps_s = static_cast<double>(cut->signal) / static_cast<double>(s.signal);
        const double eps_b =
            static_cast<double>(cut->background) / static_cast<double>(s.background);
        // With 50 of 100 signal and 20 of 400 background events selected, eps_s is 0.5 and eps_b
        // is 0.05, so the ratio is 10 %.
        ratio = 100 * eps_b / eps_s;
        selected = static_cast<double>(cut->background);
      }
      // Pushed even when there is no cut, so that entry i of each target's lists stays matched to
      // ratio_ntrees[i].
      out.ratios[t].push_back(ratio);
      out.ratio_background[t].push_back(selected);
    }
  }
}

}  // namespace

// summarise_roc() has to run first because it fills drawn_ntrees, which summarise_scans() reads to
// choose its curves.
FileSummary summarise(const ntp::NtupleFile& file, const SummaryOptions& options) {
  FileSummary out;
  summarise_roc(file, options, out);
  summarise_scans(file, out);
  summarise_scores(file, options, out);
  return out;
}

// Each panel is tested from the more basic lack to the narrower one, first no scans at all and
// then scans without usable values, so the text names the first reason that applies.
PanelNotices notices(const FileSummary& s) {
  static const std::string no_scans = "no scans in this file";
  PanelNotices out;
  if (s.scan_ntrees.empty()) {
    out.purity = no_scans;
  } else {
    const bool any_point = std::any_of(s.curves.begin(), s.curves.end(),
                                       [](const Curve& c) { return !c.points.empty(); });
    if (!any_point) out.purity = "no scan has a finite\nefficiency and purity";
  }
  const bool any_ratio = std::any_of(s.ratios.begin(), s.ratios.end(), [](const auto& per_target) {
    return std::any_of(per_target.begin(), per_target.end(),
                       [](const auto& r) { return r.has_value(); });
  });
  if (s.ratio_ntrees.empty()) {
    out.ratio = "no scans in ntuple 12";
  } else if (!any_ratio) {
    out.ratio = "no scan has both signal\nand background events";
  }
  if (s.run.scans.empty()) {
    out.roc = "no scans in ntuple 12";
  } else if (!s.last_roc) {
    out.roc = "no scan has both signal\nand background events";
  }
  if (!s.scores) {
    out.scores = no_scans;
  } else if (s.scores->signal.entries() + s.scores->background.entries() == 0) {
    out.scores = "no labelled event\nwith a finite score";
  }
  return out;
}

}  // namespace bdt::plot
