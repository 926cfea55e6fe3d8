/*
 * Draws the figure of one run: draw_figure opens the page, writes the heading, draws seven panels
 * and the shared legend, and closes the page. A plot panel first works out its window and draws
 * its frame, then either puts a notice in the middle and returns, or draws its data and adds
 * footnotes. Footnotes take no box and belong to the panel framed last, so one panel must be
 * finished before the next begins. Colours tie the panels together: the index of a tree count
 * picks the same colour in the curves and in the legend above them.
 */
#include "tools/ntpplot/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/ntpplot/canvas.h"
#include "tools/ntpplot/series.h"

namespace bdt::plot {
namespace {

// Figure size in device units (pixels for PNG): four panels above, three
// below, and a strip for the legend of the curves the top row shares.
constexpr PLINT kPageWidth = 1800, kPageHeight = 1000;
constexpr PLFLT kTextScale = 0.68;

// Top row: purity, ROC, log-scale ROC, ROC integral; bottom row: background
// ratio, scores, summary.
constexpr Box top_box(int column) {
  // Panels start 0.245 apart and are 0.170 wide, which leaves 0.075 between them for the y labels;
  // the last one ends at 0.967. The column must be 0 to 3.
  constexpr PLFLT x0[] = {0.062, 0.307, 0.552, 0.797};
  return {x0[column], x0[column] + 0.170, 0.575, 0.815};
}
constexpr Box bottom_box(int column) {
  // The columns have their own widths because the last holds text and needs more room. The panels
  // end at 0.410, so 0.165 stays free under the top row for its x labels and footnotes, and 0.205
  // is left below for a legend row and footnotes.
  constexpr PLFLT x0[] = {0.062, 0.390, 0.718}, width[] = {0.230, 0.230, 0.270};
  return {x0[column], x0[column] + width[column], 0.205, 0.410};
}
// Fits between the top row, which ends at 0.815, and the heading, which starts at 0.935.
constexpr Box kStrip = {0.04, 0.96, 0.858, 0.925};

// Indices from 5 up share the last curve colour, entry 9, so they never run into the target
// colours that start at entry 10.
PLINT curve_colour(std::size_t i) {
  return static_cast<PLINT>(kCurve0 + std::min<std::size_t>(i, 5));
}

// The legend of the top row: a colour per drawn tree count (with its ROC
// integral), and the marks of the ROC-integral panel.
void curves_legend(const FileSummary& s) {
  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < s.roc_curves.size(); ++i) {
    const RocCurve& c = s.roc_curves[i];
    entries.push_back(
        {trees_text(c.ntree) + " (" + fixed(c.roc_integral, 4) + ")", curve_colour(i)});
  }
  // These two entries show a symbol alone: the final false drops the line, and -1 means no fill.
  if (s.run.best) {
    entries.push_back({"best scan", kCurve0, kBestSymbol, -1, 1, false});
    entries.push_back({"fewest trees needed", kCurve0, kFewestSymbol, -1, 1, false});
  }
  // Five entries to a row, rounded up: six curves and two marks make 8 entries, and (8 + 4) / 5
  // gives 2 rows.
  strip_legend(entries, kStrip, static_cast<PLINT>((entries.size() + 4) / 5));
}

void purity_panel(const FileSummary& s, const Box& box) {
  const char* title = "Purity against efficiency";
  const char* xlabel = "signal efficiency (%)";
  const char* ylabel = "purity (%)";
  // Purity starts at the signal share of the sample and rises towards 100;
  // the axis starts at the decade below the lowest value shown.
  double lowest = 90;
  // Values outside 0 to 100, and NaN, which fails both comparisons, must not stretch the axis. As
  // the search starts at 90, the axis covers at least 90 to 101.
  for (const Curve& c : s.curves) {
    for (const Threshold& t : c.points) {
      if (t.purity >= 0 && t.purity <= 100) lowest = std::min(lowest, t.purity);
    }
  }
  // A lowest purity of 47.3 starts the axis at 40. Ending at 101 keeps a curve at 100 % off the
  // upper edge of the frame.
  Window w{0, 100, std::floor(lowest / 10) * 10, 101};
  frame(box, w, false, title, xlabel, ylabel);
  if (const auto notice = notices(s).purity) return centred_message(w, *notice);
  for (const Curve& c : s.curves) {
    // The colour of the tree count in the legend above.
    const auto at = std::find(s.drawn_ntrees.begin(), s.drawn_ntrees.end(), c.ntree);
    // The position among the drawn tree counts decides, not the position in s.curves, so a count
    // without a purity curve does not shift the colours of the others. A count that is not found
    // gets the index past the end, which curve_colour limits to 5.
    const PLINT colour = curve_colour(static_cast<std::size_t>(at - s.drawn_ntrees.begin()));
    std::vector<PLFLT> x, y;
    for (const Threshold& t : c.points) {
      x.push_back(t.eff);
      y.push_back(t.purity);
    }
    plcol0(colour);
    plwidth(2.5);
    // A line needs two points, so a curve with a single threshold is shown as a dot.
    if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    if (x.size() == 1) plstring(1, x.data(), y.data(), "●");
  }
  // The pen width is PLplot state that outlives this panel, so it is set back for what is drawn
  // next.
  plwidth(1.0);
  footnote(0, "from ntuple 10's thresholds;");
  footnote(1, "purity: S / (S + B), raw counts");
}

void ratio_panel(const FileSummary& s, const Box& box) {
  // There are three target colours, so later targets are not drawn.
  const std::size_t targets = std::min<std::size_t>(s.ratios.size(), 3);
  RatioAxis axis;
  // ratio_window also fills in `axis`, so it has to run before the frame reads axis.log and before
  // the series are drawn.
  const Window w = ratio_window({&s}, axis, 1 / 1.1);
  frame(box, w, axis.log, "Background ratio at fixed signal eff.", "number of trees",
        "#ge#dB#u / #ge#dS#u (%)");
  if (const auto notice = notices(s).ratio) return centred_message(w, *notice);

  std::vector<LegendEntry> entries;
  bool any_few = false;
  for (std::size_t t = 0; t < targets; ++t) {
    const auto colour = static_cast<PLINT>(kTarget0 + t);
    // The call stands left of || so that it runs for every target. The other way round, the first
    // true would stop the later series from being drawn.
    any_few = draw_ratio_series(s, t, axis, colour) || any_few;
    entries.push_back({number(s.target_effs[t]) + " %", colour, target_symbols[t]});
  }
  legend_below(entries, box);
  // The legend row takes the first lines below the axes. Counting on with line++ closes the gap
  // when the note on zeros is not needed.
  int line = kLinesUnderLegend;
  footnote(line++, "markers: the signal efficiency kept");
  if (axis.zeros_clipped) footnote(line++, "log scale: a ratio of 0 is drawn on the bottom edge");
  if (any_few) {
    footnote(line, "hollow: fewer than " + std::to_string(kFewBackgroundEvents) +
                       " background events selected");
  }
}

void roc_panel(const FileSummary& s, const Box& box) {
  const Window w = roc_window();
  frame(box, w, false, "ROC curve", "signal efficiency", "1 - bkg. efficiency");
  if (const auto notice = notices(s).roc) return centred_message(w, *notice);
  bool any_dashed = false;
  for (std::size_t i = 0; i < s.roc_curves.size(); ++i) {
    // The colour index is the position in s.roc_curves, as in curves_legend, so the two must keep
    // walking the same list. The call is left of || so that no curve is skipped.
    any_dashed = draw_roc_curve(s.roc_curves[i], curve_colour(i)) || any_dashed;
  }
  footnote(0, "legend above: (ROC integral)");
  if (any_dashed) {
    footnote(1,
             "dashed: < " + std::to_string(kFewBackgroundEvents) + " background events selected");
  }
}

void roc_log_panel(const FileSummary& s, const Box& box) {
  // The pointers refer into s.roc_curves and are used only during this call.
  std::vector<const RocCurve*> curves;
  for (const RocCurve& c : s.roc_curves) curves.push_back(&c);
  const Window w = roc_log_window(curves);
  frame(box, w, true, "ROC curve, log scale", "signal efficiency", "1 / bkg. efficiency");
  if (const auto notice = notices(s).roc) return centred_message(w, *notice);
  for (std::size_t i = 0; i < s.roc_curves.size(); ++i) {
    draw_roc_log_curve(s.roc_curves[i], curve_colour(i));
  }
  footnote(0, "where background is selected");
}

void roc_integral_panel(const FileSummary& s, const Box& box) {
  const Window w = roc_integral_window({&s});
  frame(box, w, false, "ROC integral against trees", "number of trees", "ROC integral");
  if (const auto notice = notices(s).roc) return centred_message(w, *notice);
  // The same colour as the two marks in curves_legend, which explain the symbols of this panel.
  draw_roc_integrals(s, kCurve0);
  footnote(0, "bars: 1 s.e. (Hanley-McNeil)");
  footnote(1, "fewest: within 1 s.e. (paired)");
}

// The answers in words: how good, how many trees.
void summary_panel(const FileSummary& s, const Box& box) {
  std::vector<std::pair<std::string, PLINT>> lines;
  const summary::RunSummary& run = s.run;
  if (!run.best) {
    // A notice may hold line breaks for centred_message; here it has to be one line of the text
    // panel.
    std::string why = notices(s).roc.value_or("no ROC integral");
    std::replace(why.begin(), why.end(), '\n', ' ');
    lines.push_back({why, kNote});
  } else {
    const summary::ScanStats& best = run.scans[*run.best];
    const summary::ScanStats& fewest = run.scans[*run.fewest];
    // Achievable working points, as ntpsummary gives them.
    const auto percent = [&](std::size_t k) {
      // `k` picks the background limit: 0 is 1 %, 1 is 10 % and 2 is 30 %, as the lines below word
      // it. Keeping 850 of 1000 signal events gives "85.0 %"; without the casts a whole-number
      // division could give 0. The cut must be set for each k used.
      return fixed(static_cast<double>(best.cut_at_bkg[k]->signal) /
                       static_cast<double>(best.signal) * 100,
                   1) +
             " %";
    };
    // The difference to the best scan is read only when the fewest-trees scan is another one.
    std::string below = "   the best itself";
    if (*run.fewest != *run.best) {
      const summary::Difference& d = *run.to_best[*run.fewest];
      below = "   " + fixed(d.delta, 6) + " +- " + fixed(d.error, 6) + " below";
    }
    lines = {
        {"Best scan: " + trees_text(best.ntree), kBlack},
        {"   ROC integral " + fixed(*best.roc_integral, 5) + " +- " +
             fixed(*best.roc_integral_error, 5),
         kBlack},
        {"Enough: " + trees_text(fewest.ntree) + " (" + fixed(*fewest.roc_integral, 5) + "),",
         kBlack},
        {below + " (paired)", kNote},
        {"Best cuts at the best scan keep:", kBlack},
        {"   " + percent(0) + " of the signal at 1 % bkg.,", kBlack},
        {"   " + percent(1) + " at 10 %, " + percent(2) + " at 30 %", kBlack},
        {"Separation " + (best.separation ? fixed(*best.separation, 4) : std::string("-")), kBlack},
        {std::to_string(best.signal) + " signal, " + std::to_string(best.background) +
             " background events",
         kBlack},
    };
  }
  text_panel(box, "Summary (from ntuple 12)", lines);
}

void score_panel(const FileSummary& s, const Box& box) {
  const char* xlabel = "boosted score";
  const char* ylabel = "fraction per bin";
  // With no scores there is no range to take from the data, so a unit window carries the frame and
  // the message.
  if (!s.scores) {
    const Window w{0, 1, 0, 1};
    frame(box, w, false, "Boosted score at the last scan", xlabel, ylabel);
    return centred_message(w, notices(s).scores.value_or(""));
  }
  const ScoreDistributions& d = *s.scores;
  const Histogram* histograms[] = {&d.signal, &d.background};
  // Both classes share one y axis, so the highest bin of either sets it: 0.2 gives an axis up to
  // 0.22. If all bins are empty it ends at 1, since a window of no height cannot be drawn. The x
  // range is taken from the signal histogram alone, so the background histogram must cover the
  // same range.
  double top = 0;
  for (const Histogram* h : histograms) {
    for (std::size_t i = 0; i < h->bins(); ++i) top = std::max(top, h->fraction(i));
  }
  const Window w{d.signal.lo(), d.signal.hi(), 0, top > 0 ? top * 1.1 : 1.0};
  frame(box, w, false, "Boosted score after " + trees_text(d.ntree), xlabel, ylabel);
  // These notes come before the check for a notice, so the count of left-out events is shown even
  // when a message replaces the histograms.
  int line = kLinesUnderLegend;
  footnote(line++, std::to_string(d.signal.bins()) + " bins; each class sums to 1; (events)");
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
    // A class without events keeps its legend entry, so its absence is stated rather than left to
    // be noticed.
    if (h.entries() == 0) {
      entries.push_back({std::string(names[k]) + ": no events", lines[k], nullptr, fills[k]});
      continue;
    }
    // The outline as steps, and the same shape filled translucently.
    std::vector<PLFLT> x{h.edge(0)}, y{0};
    // Two points per bin make the steps. Edges 0, 0.5, 1 with fractions 0.2, 0.8 give (0, 0), (0,
    // 0.2), (0.5, 0.2), (0.5, 0.8), (1, 0.8), (1, 0): the outline starts and ends on the base
    // line, as the fill needs.
    for (std::size_t i = 0; i < h.bins(); ++i) {
      x.push_back(h.edge(i));
      y.push_back(h.fraction(i));
      x.push_back(h.edge(i + 1));
      y.push_back(h.fraction(i));
    }
    x.push_back(h.edge(h.bins()));
    y.push_back(0);
    // The fill goes first so that the outline stays visible on top of it.
    plcol0(fills[k]);
    plfill(static_cast<PLINT>(x.size()), x.data(), y.data());
    plcol0(lines[k]);
    plwidth(2.5);
    plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    plwidth(1.0);
    entries.push_back({std::string(names[k]) + " (" + std::to_string(h.entries()) + ")", lines[k],
                       nullptr, fills[k]});
  }
  legend_below(entries, box);
}

// Uses the band above 0.935 with a unit window, so that 0.5 is the middle of the page. Three scans
// of a.ntp might read "bdteval performance: a.ntp  (3 scans, last after 100 trees)". The text
// passes through plain() because a '#' in a file name would start a PLplot escape. The character
// size is set back at the end.
void heading(const FileSummary& s, const std::string& source) {
  plvpor(0, 1, 0.935, 1);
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

// Nothing can be drawn before open_page or after plend, which also closes `out`; the caller must
// not close it again.
void draw_figure(const FileSummary& summary, const std::string& source, const std::string& device,
                 std::FILE* out) {
  open_page(device, out, kPageWidth, kPageHeight, kTextScale);
  heading(summary, source);
  purity_panel(summary, top_box(0));
  roc_panel(summary, top_box(1));
  roc_log_panel(summary, top_box(2));
  roc_integral_panel(summary, top_box(3));
  curves_legend(summary);
  ratio_panel(summary, bottom_box(0));
  score_panel(summary, bottom_box(1));
  summary_panel(summary, bottom_box(2));
  plend();
}

}  // namespace bdt::plot
