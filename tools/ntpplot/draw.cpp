#include "tools/ntpplot/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/ntpplot/canvas.h"
#include "tools/ntpplot/series.h"

#if defined(__SANITIZE_ADDRESS__)
// Under LeakSanitizer: fontconfig keeps its font cache, and libltdl the
// PLplot driver it loaded, until the process ends, by design. Nothing of
// ours is allocated through them.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libltdl.so\n";
}
extern "C" __attribute__((used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace bdt::plot {
namespace {

// Figure size in device units (pixels for PNG): a 2 x 3 grid of panels.
constexpr PLINT kPageWidth = 1500, kPageHeight = 1000;
constexpr PLFLT kTextScale = 0.68;

// Top row: purity, ROC, ROC integral; bottom row: background ratio, scores,
// summary.
constexpr Box grid_box(int row, int column) {
  constexpr PLFLT x0[] = {0.070, 0.405, 0.740}, y0[] = {0.615, 0.150};
  return {x0[column], x0[column] + 0.240, y0[row], y0[row] + 0.280};
}

void purity_panel(const FileSummary& s, const Box& box) {
  const char* title = "Purity against signal efficiency";
  const char* xlabel = "signal efficiency (%)";
  const char* ylabel = "purity (%)";
  // Purity starts at the signal share of the sample and rises towards 100;
  // the axis starts at the decade below the lowest value shown.
  double lowest = 90;
  for (const Curve& c : s.curves) {
    for (const Threshold& t : c.points) {
      if (t.purity >= 0 && t.purity <= 100) lowest = std::min(lowest, t.purity);
    }
  }
  Window w{0, 100, std::floor(lowest / 10) * 10, 101, {}};
  frame(box, w, false, title, xlabel, ylabel);
  if (const auto notice = notices(s).purity) return centred_message(w, *notice);

  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < s.curves.size(); ++i) {
    const Curve& c = s.curves[i];
    const auto colour = static_cast<PLINT>(kCurve0 + std::min<std::size_t>(i, 5));
    std::vector<PLFLT> x, y;
    for (const Threshold& t : c.points) {
      x.push_back(t.eff);
      y.push_back(t.purity);
    }
    plcol0(colour);
    plwidth(2.5);
    if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    if (x.size() == 1) plstring(1, x.data(), y.data(), "●");
    w.note_line(x, y);
    entries.push_back({trees_text(c.ntree), colour, x.size() == 1 ? "●" : nullptr});
  }
  plwidth(1.0);
  legend(entries, w);
  if (s.curves.size() < s.scan_ntrees.size()) {
    footnote(0, std::to_string(s.curves.size()) + " of " + std::to_string(s.scan_ntrees.size()) +
                    " scans shown");
  }
}

void ratio_panel(const FileSummary& s, const Box& box) {
  RatioAxis axis;
  Window w = ratio_window({&s}, axis);
  frame(box, w, axis.log, "Background ratio at fixed efficiency", "number of trees",
        "background / signal selected (%)");
  if (const auto notice = notices(s).ratio) return centred_message(w, *notice);

  std::vector<LegendEntry> entries;
  bool any_few = false;
  for (std::size_t t = 0; t < s.ratios.size() && t < 3; ++t) {
    const auto colour = static_cast<PLINT>(kTarget0 + t);
    any_few = draw_ratio_series(s, t, axis, colour, w) || any_few;
    entries.push_back(
        {"at " + number(s.target_effs[t]) + " % signal efficiency", colour, target_symbols[t]});
  }
  legend(entries, w);
  int line = 0;
  if (axis.zeros_clipped) footnote(line++, "log scale: a ratio of 0 is drawn on the bottom edge");
  footnote(line++, "a point only where a scan's effs bracket the target");
  if (any_few) {
    footnote(line, "hollow: fewer than " + std::to_string(few_background_events) +
                       " background events selected");
  }
}

void roc_panel(const FileSummary& s, const Box& box) {
  Window w = roc_window();
  frame(box, w, false, "ROC curve", "signal efficiency", "background rejection");
  if (const auto notice = notices(s).roc) return centred_message(w, *notice);
  std::vector<LegendEntry> entries;
  bool any_dashed = false;
  for (std::size_t i = 0; i < s.roc_curves.size(); ++i) {
    const RocCurve& c = s.roc_curves[i];
    const auto colour = static_cast<PLINT>(kCurve0 + std::min<std::size_t>(i, 5));
    any_dashed = draw_roc_curve(c, colour, w) || any_dashed;
    entries.push_back({trees_text(c.ntree) + ": " + fixed(c.roc_integral, 4), colour});
  }
  // Without purity curves to follow (no ntuple 10 scans), the last scan.
  if (s.roc_curves.empty() && s.last_roc) {
    any_dashed = draw_roc_curve(*s.last_roc, kCurve0, w);
    entries.push_back(
        {trees_text(s.last_roc->ntree) + ": " + fixed(s.last_roc->roc_integral, 4), kCurve0});
  }
  legend(entries, w);
  footnote(0, "rejection: 1 - background efficiency");
  footnote(1, std::string("legend: ROC integral") +
                  (any_dashed ? "; dashed: fewer than " + std::to_string(few_background_events) +
                                    " background events"
                              : ""));
}

void roc_integral_panel(const FileSummary& s, const Box& box) {
  Window w = roc_integral_window({&s});
  frame(box, w, false, "ROC integral against trees", "number of trees", "ROC integral");
  if (const auto notice = notices(s).roc) return centred_message(w, *notice);
  draw_roc_integrals(s, kCurve0, w);
  legend({{"best scan", kCurve0, "○", -1, 1, false},
          {"fewest trees within 1 s.e.", kCurve0, "▼", -1, 1, false}},
         w);
  footnote(0, "bars: 1 standard error (Hanley-McNeil)");
}

// The answers in words: how good, how many trees.
void summary_panel(const FileSummary& s, const Box& box) {
  std::vector<std::pair<std::string, PLINT>> lines;
  const summary::RunSummary& run = s.run;
  if (!run.best) {
    std::string why = notices(s).roc.value_or("no ROC integral");
    std::replace(why.begin(), why.end(), '\n', ' ');
    lines.push_back({why, kNote});
  } else {
    const summary::ScanStats& best = run.scans[*run.best];
    const summary::ScanStats& fewest = run.scans[*run.fewest];
    const auto percent = [](const std::optional<double>& e) { return fixed(*e * 100, 1) + " %"; };
    lines = {
        {"Best scan: " + trees_text(best.ntree), kBlack},
        {"   ROC integral " + fixed(*best.roc_integral, 5) + " +- " +
             fixed(*best.roc_integral_error, 5),
         kBlack},
        {"Enough: " + trees_text(fewest.ntree) + " (" + fixed(*fewest.roc_integral, 5) + "),",
         kBlack},
        {"   the fewest within 1 s.e. of the best", kNote},
        {"Signal efficiency at the best scan:", kBlack},
        {"   " + percent(best.sig_eff_at_bkg[0]) + " at 1 % background eff.", kBlack},
        {"   " + percent(best.sig_eff_at_bkg[1]) + " at 10 %, " + percent(best.sig_eff_at_bkg[2]) +
             " at 30 %",
         kBlack},
        {"Separation " + fixed(*best.separation, 4), kBlack},
        {std::to_string(best.signal) + " signal, " + std::to_string(best.background) +
             " background events",
         kBlack},
    };
  }
  text_panel(box, "Summary (from ntuple 12)", lines);
}

void score_panel(const FileSummary& s, const Box& box) {
  const char* xlabel = "boosted score";
  const char* ylabel = "fraction of events per bin";
  if (!s.scores) {
    Window w{0, 1, 0, 1, {}};
    frame(box, w, false, "Boosted score at the last scan", xlabel, ylabel);
    return centred_message(w, notices(s).scores.value_or(""));
  }
  const ScoreDistributions& d = *s.scores;
  const Histogram* histograms[] = {&d.signal, &d.background};
  double top = 0;
  for (const Histogram* h : histograms) {
    for (std::size_t i = 0; i < h->bins(); ++i) top = std::max(top, h->fraction(i));
  }
  Window w{d.signal.lo(), d.signal.hi(), 0, top > 0 ? top * 1.3 : 1.0, {}};
  frame(box, w, false, "Boosted score after " + trees_text(d.ntree), xlabel, ylabel);
  int line = 0;
  footnote(line++, std::to_string(d.signal.bins()) + " bins; each class sums to 1");
  std::string left_out;
  if (d.non_finite > 0) left_out += std::to_string(d.non_finite) + " NaN/inf scores";
  if (d.unlabelled > 0) {
    left_out += (left_out.empty() ? "" : ", ") + std::to_string(d.unlabelled) + " unlabelled";
  }
  if (!left_out.empty()) footnote(line, "left out: " + left_out);
  if (const auto notice = notices(s).scores) return centred_message(w, *notice);

  const PLINT lines[] = {kSignalLine, kBackgroundLine}, fills[] = {kSignalFill, kBackgroundFill};
  const char* names[] = {"signal", "background"};
  std::vector<LegendEntry> entries;
  for (int k = 0; k < 2; ++k) {
    const Histogram& h = *histograms[k];
    if (h.entries() == 0) {
      entries.push_back({std::string(names[k]) + ": no events", lines[k], nullptr, fills[k]});
      continue;
    }
    // The outline as steps, and the same shape filled translucently.
    std::vector<PLFLT> x{h.edge(0)}, y{0};
    for (std::size_t i = 0; i < h.bins(); ++i) {
      x.push_back(h.edge(i));
      y.push_back(h.fraction(i));
      x.push_back(h.edge(i + 1));
      y.push_back(h.fraction(i));
      for (int j = 0; j < 8; ++j) w.note((h.edge(i) + h.edge(i + 1)) / 2, h.fraction(i) * j / 8.0);
    }
    x.push_back(h.edge(h.bins()));
    y.push_back(0);
    plcol0(fills[k]);
    plfill(static_cast<PLINT>(x.size()), x.data(), y.data());
    plcol0(lines[k]);
    plwidth(2.5);
    plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    plwidth(1.0);
    w.note_line(x, y);
    entries.push_back({std::string(names[k]) + " (" + std::to_string(h.entries()) + " events)",
                       lines[k], nullptr, fills[k]});
  }
  legend(entries, w);
}

void heading(const FileSummary& s, const std::string& source) {
  plvpor(0, 1, 0.93, 1);
  plwind(0, 1, 0, 1);
  std::string text = "bdteval performance: " + source;
  if (!s.scan_ntrees.empty()) {
    text += "  (" + std::to_string(s.scan_ntrees.size()) +
            (s.scan_ntrees.size() == 1 ? " scan" : " scans");
    text += ", last after " + trees_text(s.scan_ntrees.back()) + ")";
  }
  plcol0(kBlack);
  plschr(0, 1.45);
  plptex(0.5, 0.45, 1, 0, 0.5, plain(text).c_str());
  plschr(0, 1.0);
}

}  // namespace

void draw_figure(const FileSummary& summary, const std::string& source, const std::string& device,
                 std::FILE* out) {
  open_page(device, out, kPageWidth, kPageHeight, kTextScale);
  heading(summary, source);
  purity_panel(summary, grid_box(0, 0));
  roc_panel(summary, grid_box(0, 1));
  roc_integral_panel(summary, grid_box(0, 2));
  ratio_panel(summary, grid_box(1, 0));
  score_panel(summary, grid_box(1, 1));
  summary_panel(summary, grid_box(1, 2));
  plend();
}

}  // namespace bdt::plot
