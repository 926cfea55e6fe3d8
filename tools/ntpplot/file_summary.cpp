#include "tools/ntpplot/file_summary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

double value(std::span<const uint32_t> row, std::size_t i) {
  return static_cast<double>(std::bit_cast<float>(row[i]));
}

// Calls visit(row) for every row of the ntuple, in order.
template <typename Visit>
void for_each_row(const ntp::NtupleFile& file, const ntp::NtupleInfo& nt, Visit visit) {
  ntp::RowReader rows = file.rows(nt);
  for (auto row = rows.next(); !row.empty(); row = rows.next()) visit(row);
}

void summarise_scans(const ntp::NtupleFile& file, const SummaryOptions& options, FileSummary& out) {
  const ntp::NtupleInfo& nt = ntuple(file, kPerformanceNtuple);
  const std::size_t c_ntree = column(nt, "ntree"), c_eff = column(nt, "eff"),
                    c_purity = column(nt, "purity"), c_ratio = column(nt, "ratio");
  const auto threshold = [&](std::span<const uint32_t> row) {
    return Threshold{value(row, c_eff), value(row, c_purity), value(row, c_ratio)};
  };

  out.target_effs = options.target_effs;
  out.ratios.assign(options.target_effs.size(), {});
  {
    ScanSplitter scans([&](double ntree, std::span<const Threshold> rows) {
      out.scan_ntrees.push_back(ntree);
      for (std::size_t t = 0; t < options.target_effs.size(); ++t) {
        out.ratios[t].push_back(ratio_at_efficiency(rows, options.target_effs[t]));
      }
    });
    for_each_row(file, nt, [&](std::span<const uint32_t> row) {
      scans.add(value(row, c_ntree), threshold(row));
    });
    scans.finish();
  }

  // Second pass: keep the rows of the picked scans only.
  const std::vector<std::size_t> picked = pick_scans(out.scan_ntrees, options.max_curves);
  std::size_t scan = 0, next_pick = 0;
  ScanSplitter scans([&](double ntree, std::span<const Threshold> rows) {
    if (next_pick < picked.size() && picked[next_pick] == scan) {
      Curve curve{ntree, {}};
      for (const Threshold& t : rows) {
        if (std::isfinite(t.eff) && std::isfinite(t.purity)) curve.points.push_back(t);
      }
      out.curves.push_back(std::move(curve));
      ++next_pick;
    }
    ++scan;
  });
  for_each_row(file, nt, [&](std::span<const uint32_t> row) {
    scans.add(value(row, c_ntree), threshold(row));
  });
  scans.finish();
}

void summarise_scores(const ntp::NtupleFile& file, const SummaryOptions& options,
                      FileSummary& out) {
  const ntp::NtupleInfo& nt = ntuple(file, kEventsNtuple);
  const std::size_t c_ntree = column(nt, "ntree"), c_boost = column(nt, "boost"),
                    c_signal = column(nt, "signal");
  if (nt.entries == 0) return;
  LastScanRange range;
  for_each_row(file, nt, [&](std::span<const uint32_t> row) {
    range.add(value(row, c_ntree), value(row, c_boost));
  });
  if (!range.has_scan()) return;
  ScoreHistogrammer histograms(range, options.score_bins);
  for_each_row(file, nt, [&](std::span<const uint32_t> row) {
    histograms.add(value(row, c_ntree), value(row, c_boost), value(row, c_signal));
  });
  out.scores = histograms.result();
}

RocCurve roc_of(const summary::ScanStats& stats, const summary::ScanScores& scores) {
  return {stats.ntree, *stats.roc_integral,
          summary::roc_curve(scores, 0.002, few_background_events)};
}

// A third pass over ntuple 12: the scan-by-scan ROC summary, keeping the
// curves the figure draws.
void summarise_roc(const ntp::NtupleFile& file, FileSummary& out) {
  std::set<double> wanted;
  for (const Curve& c : out.curves) wanted.insert(c.ntree);
  out.run = summary::summarise_run(
      file, [&](const summary::ScanStats& stats, const summary::ScanScores& scores) {
        if (!stats.roc_integral) return;
        if (wanted.erase(stats.ntree) > 0) out.roc_curves.push_back(roc_of(stats, scores));
        out.last_roc = roc_of(stats, scores);
      });
  out.ratio_background.assign(out.target_effs.size(), {});
  for (std::size_t t = 0; t < out.target_effs.size(); ++t) {
    // The working points of ntuple 12 that match this target, if any.
    const auto point = std::find(summary::sig_eff_points.begin(), summary::sig_eff_points.end(),
                                 out.target_effs[t]);
    for (double ntree : out.scan_ntrees) {
      std::optional<double> selected;
      if (point != summary::sig_eff_points.end()) {
        const auto k = static_cast<std::size_t>(point - summary::sig_eff_points.begin());
        for (const summary::ScanStats& s : out.run.scans) {
          if (s.ntree == ntree && s.bkg_eff_at_sig[k]) {
            selected = *s.bkg_eff_at_sig[k] * static_cast<double>(s.background);
            break;
          }
        }
      }
      out.ratio_background[t].push_back(selected);
    }
  }
}

}  // namespace

FileSummary summarise(const ntp::NtupleFile& file, const SummaryOptions& options) {
  FileSummary out;
  summarise_scans(file, options, out);
  summarise_scores(file, options, out);
  summarise_roc(file, out);
  return out;
}

PanelNotices notices(const FileSummary& s) {
  static const std::string no_scans = "no scans in this file";
  PanelNotices out;
  if (s.scan_ntrees.empty()) {
    out.purity = out.ratio = no_scans;
  } else {
    const bool any_point = std::any_of(s.curves.begin(), s.curves.end(),
                                       [](const Curve& c) { return !c.points.empty(); });
    if (!any_point) out.purity = "no scan has a finite\nefficiency and purity";
    const bool any_ratio =
        std::any_of(s.ratios.begin(), s.ratios.end(), [](const auto& per_target) {
          return std::any_of(per_target.begin(), per_target.end(),
                             [](const auto& r) { return r.has_value(); });
        });
    if (!any_ratio) {
      std::string targets;
      for (std::size_t i = 0; i < s.target_effs.size(); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", s.target_effs[i]);
        targets += (i == 0                          ? ""
                    : i + 1 == s.target_effs.size() ? " or "
                                                    : ", ") +
                   std::string(text);
      }
      out.ratio = "no scan brackets\n" + targets + " % signal efficiency";
    }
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
