/*
 * Draws several runs on one page of four panels, with the run's position in `runs` choosing its
 * colour everywhere. Three panels first find one window that suits all runs and then draw each run
 * into it; the fourth states the comparison in words. A run that lacks a result is passed over or
 * explained in words, and the others keep their colours. The summaries are borrowed through
 * pointers and must outlive the call to draw_comparison.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tools/ntpplot/canvas.h"
#include "tools/ntpplot/draw.h"
#include "tools/ntpplot/series.h"

namespace bdt::plot {
namespace {

constexpr PLINT kPageWidth = 1400, kPageHeight = 1000;
constexpr PLFLT kTextScale = 0.72;

constexpr Box grid_box(int row, int column) {
  // Row 0 is the upper one, from 0.580 to 0.830; row 1 spans 0.150 to 0.400, leaving space under
  // each for the x label and footnotes. Both indices must be 0 or 1.
  constexpr PLFLT x0[] = {0.080, 0.580}, y0[] = {0.580, 0.150};
  return {x0[column], x0[column] + 0.380, y0[row], y0[row] + 0.250};
}
// The runs' legend, shared by every panel, outside them.
constexpr Box kStrip = {0.05, 0.975, 0.86, 0.925};

// The remainder keeps the index inside the palette: a ninth run would get the colour of the first.
PLINT run_colour(std::size_t i) { return static_cast<PLINT>(kRun0 + i % kMaxRuns); }

// Keeps the order of the runs and copies only the pointers.
std::vector<const FileSummary*> summaries(const std::vector<LabelledRun>& runs) {
  std::vector<const FileSummary*> out;
  for (const LabelledRun& r : runs) out.push_back(r.summary);
  return out;
}

// One entry per run: its colour, label and best ROC integral.
void runs_legend(const std::vector<LabelledRun>& runs) {
  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FileSummary& s = *runs[i].summary;
    // The number belongs to last_roc, the curve that roc_panel draws, and reads like "a: 0.9876 at
    // 100 trees". A run without that curve is still listed, so its colour is explained in the
    // other panels.
    entries.push_back({runs[i].label + (s.last_roc ? ": " + fixed(s.last_roc->roc_integral, 4) +
                                                         " at " + trees_text(s.last_roc->ntree)
                                                   : ": no ROC curve"),
                       run_colour(i)});
  }
  // Up to four runs fit in one row; five to eight take two.
  strip_legend(entries, kStrip, entries.size() > 4 ? 2 : 1);
}

void roc_panel(const std::vector<LabelledRun>& runs) {
  const Window w = roc_window();
  frame(grid_box(0, 0), w, false, "ROC curve at each run's last scan", "signal efficiency",
        "1 - background efficiency");
  bool any_dashed = false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FileSummary& s = *runs[i].summary;
    // The drawing call stands left of || so that an earlier dashed curve does not stop later runs
    // from being drawn.
    if (s.last_roc) any_dashed = draw_roc_curve(*s.last_roc, run_colour(i)) || any_dashed;
  }
  footnote(0, "legend above: each run's ROC integral at its last scan");
  if (any_dashed) {
    footnote(1, "dashed: fewer than " + std::to_string(kFewBackgroundEvents) +
                    " background events selected");
  }
}

void roc_integral_panel(const std::vector<LabelledRun>& runs) {
  // The window is computed over all runs at once, so that their integrals can be compared on one
  // scale.
  const Window w = roc_integral_window(summaries(runs));
  frame(grid_box(0, 1), w, false, "ROC integral against trees", "number of trees", "ROC integral");
  for (std::size_t i = 0; i < runs.size(); ++i) draw_roc_integrals(*runs[i].summary, run_colour(i));
  footnote(0, "bars: 1 s.e. (Hanley-McNeil); ring: each run's best scan;");
  footnote(1, "triangle: the fewest trees within 1 s.e. of it (paired)");
}

void ratio_panel(const std::vector<LabelledRun>& runs) {
  RatioAxis axis;
  // Also fills in `axis` for all runs together, so it must come before the frame and the series,
  // which share one choice of linear or log scale.
  const Window w = ratio_window(summaries(runs), axis, 1 / 1.1);
  frame(grid_box(1, 0), w, axis.log, "Background ratio at fixed signal efficiency",
        "number of trees", "#ge#dB#u / #ge#dS#u (%)");
  bool any_few = false;
  std::vector<double> targets;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FileSummary& s = *runs[i].summary;
    // Colour stands for the run here, so the target is told by the marker's shape; there are names
    // for three shapes, hence the limit.
    for (std::size_t t = 0; t < s.ratios.size() && t < 3; ++t) {
      any_few = draw_ratio_series(s, t, axis, run_colour(i)) || any_few;
    }
    // The first run with any targets supplies the list for the footnote, which therefore describes
    // all runs only if they use the same targets.
    if (targets.empty()) targets = s.target_effs;
  }
  int line = 0;
  std::string shapes;
  const char* names[] = {"circle", "square", "triangle"};
  for (std::size_t t = 0; t < targets.size() && t < 3; ++t) {
    // Targets of 30, 50 and 70 give "circle 30 %, square 50 %, triangle 70 %".
    shapes += std::string(t == 0 ? "" : ", ") + names[t] + " " + number(targets[t]) + " %";
  }
  if (!shapes.empty()) footnote(line++, "signal efficiency: " + shapes);
  if (axis.zeros_clipped) footnote(line++, "log scale: a ratio of 0 is drawn on the bottom edge");
  if (any_few) {
    footnote(line, "hollow: fewer than " + std::to_string(kFewBackgroundEvents) +
                       " background events selected");
  }
}

void comparison_panel(const std::vector<LabelledRun>& runs) {
  std::vector<std::pair<std::string, PLINT>> lines;
  std::optional<std::size_t> top;
  // Reads run.best without a check, so it may be called only for a run that has a best scan.
  const auto area_of = [&](std::size_t i) {
    const summary::RunSummary& run = runs[i].summary->run;
    return *run.scans[*run.best].roc_integral;
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Runs without a best scan cannot win. The comparison is strict, so of two equal integrals the
    // earlier run stays on top.
    if (runs[i].summary->run.best && (!top || area_of(i) > area_of(*top))) top = i;
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const summary::RunSummary& run = runs[i].summary->run;
    if (!run.best) {
      const std::string why = notices(*runs[i].summary).roc.value_or("no ROC integral");
      std::string flat = why;
      // Each entry of `lines` is one line of text, so the breaks in a notice become spaces.
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      lines.push_back({runs[i].label + ": " + flat, run_colour(i)});
      continue;
    }
    const summary::ScanStats& best = run.scans[*run.best];
    lines.push_back({runs[i].label + ": " + fixed(*best.roc_integral, 5) + " +- " +
                         fixed(*best.roc_integral_error, 5) + " at " + trees_text(best.ntree),
                     run_colour(i)});
    // `top` is surely set from here on: this run has a best scan, so the loop above found at least
    // one candidate.
    lines.push_back({"   " + trees_text(run.scans[*run.fewest].ntree) + " needed" +
                         (i == *top ? "; the best run" : ""),
                     kNote});
    // The top run is not compared with itself. It is passed first, so the difference is how far
    // this run lies below it. The z value is printed only when there is one, and the line ends by
    // saying whether the error is a paired one.
    if (i != *top) {
      const auto d = summary::compare_best(runs[*top].summary->run, run);
      const auto z = d->z();
      lines.push_back({"   " + fixed(d->delta, 6) + " +- " + fixed(d->error, 6) + " below" +
                           (z ? " (z " + fixed(*z, 1) + ")" : "") +
                           (d->paired ? ", paired" : ", unpaired"),
                       kNote});
    }
  }
  lines.push_back({"best ROC integral +- standard error (Hanley-McNeil);", kNote});
  lines.push_back({"difference to the best run +- its error (DeLong),", kNote});
  lines.push_back({"paired when the runs scored the same events", kNote});
  text_panel(grid_box(1, 1), "Comparison (from ntuple 12)", lines);
}

// Joins the labels as "a vs b vs c". They come from the user or from file names, so plain() makes
// them fit for PLplot.
void heading(const std::vector<LabelledRun>& runs) {
  plvpor(0, 1, 0.935, 1);
  plwind(0, 1, 0, 1);
  std::string text = "bdteval comparison: ";
  for (std::size_t i = 0; i < runs.size(); ++i) text += (i == 0 ? "" : " vs ") + runs[i].label;
  plcol0(kBlack);
  plschr(0, 1.45);
  plptex(0.5, 0.45, 1, 0, 0.5, plain(text).c_str());
  plschr(0, 1.0);
}

}  // namespace

// plend finishes the page and closes `out`, so it must stay last and the caller must not close the
// file again.
void draw_comparison(const std::vector<LabelledRun>& runs, const std::string& device,
                     std::FILE* out) {
  open_page(device, out, kPageWidth, kPageHeight, kTextScale);
  heading(runs);
  roc_panel(runs);
  roc_integral_panel(runs);
  ratio_panel(runs);
  runs_legend(runs);
  comparison_panel(runs);
  plend();
}

}  // namespace bdt::plot
