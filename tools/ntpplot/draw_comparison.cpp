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
  constexpr PLFLT x0[] = {0.080, 0.580}, y0[] = {0.615, 0.150};
  return {x0[column], x0[column] + 0.380, y0[row], y0[row] + 0.280};
}

PLINT run_colour(std::size_t i) { return static_cast<PLINT>(kRun0 + i % kMaxRuns); }

std::vector<const FileSummary*> summaries(const std::vector<LabelledRun>& runs) {
  std::vector<const FileSummary*> out;
  for (const LabelledRun& r : runs) out.push_back(r.summary);
  return out;
}

void roc_panel(const std::vector<LabelledRun>& runs) {
  Window w = roc_window();
  frame(grid_box(0, 0), w, false, "ROC curve at each run's last scan", "signal efficiency",
        "background rejection");
  std::vector<LegendEntry> entries;
  bool any_dashed = false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FileSummary& s = *runs[i].summary;
    if (!s.last_roc) {
      entries.push_back({runs[i].label + ": no ROC curve", run_colour(i), nullptr, -1, 1, false});
      continue;
    }
    any_dashed = draw_roc_curve(*s.last_roc, run_colour(i), w) || any_dashed;
    entries.push_back({runs[i].label + ": " + fixed(s.last_roc->roc_integral, 4) + " (" +
                           trees_text(s.last_roc->ntree) + ")",
                       run_colour(i)});
  }
  legend(entries, w);
  footnote(0, "rejection: 1 - background efficiency; legend: ROC integral");
  if (any_dashed) {
    footnote(1, "dashed: fewer than " + std::to_string(few_background_events) +
                    " background events selected");
  }
}

void roc_integral_panel(const std::vector<LabelledRun>& runs) {
  Window w = roc_integral_window(summaries(runs));
  frame(grid_box(0, 1), w, false, "ROC integral against trees", "number of trees", "ROC integral");
  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    draw_roc_integrals(*runs[i].summary, run_colour(i), w);
    entries.push_back({runs[i].label, run_colour(i)});
  }
  legend(entries, w);
  footnote(0, "bars: 1 standard error (Hanley-McNeil); ring: each run's best scan;");
  footnote(1, "triangle: the fewest trees within 1 standard error of it");
}

void ratio_panel(const std::vector<LabelledRun>& runs) {
  RatioAxis axis;
  Window w = ratio_window(summaries(runs), axis);
  frame(grid_box(1, 0), w, axis.log, "Background ratio at fixed signal efficiency",
        "number of trees", "background / signal selected (%)");
  std::vector<LegendEntry> entries;
  bool any_few = false;
  std::vector<double> targets;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FileSummary& s = *runs[i].summary;
    for (std::size_t t = 0; t < s.ratios.size() && t < 3; ++t) {
      any_few = draw_ratio_series(s, t, axis, run_colour(i), w) || any_few;
    }
    if (targets.empty()) targets = s.target_effs;
    entries.push_back({runs[i].label, run_colour(i)});
  }
  legend(entries, w);
  int line = 0;
  std::string shapes;
  const char* names[] = {"circle", "square", "triangle"};
  for (std::size_t t = 0; t < targets.size() && t < 3; ++t) {
    shapes += std::string(t == 0 ? "" : ", ") + names[t] + " " + number(targets[t]) + " %";
  }
  if (!shapes.empty()) footnote(line++, "signal efficiency: " + shapes);
  if (axis.zeros_clipped) footnote(line++, "log scale: a ratio of 0 is drawn on the bottom edge");
  if (any_few) {
    footnote(line, "hollow: fewer than " + std::to_string(few_background_events) +
                       " background events selected");
  }
}

void comparison_panel(const std::vector<LabelledRun>& runs) {
  std::vector<std::pair<std::string, PLINT>> lines;
  std::optional<double> top;
  for (const LabelledRun& r : runs) {
    if (r.summary->run.best) {
      const double area = *r.summary->run.scans[*r.summary->run.best].roc_integral;
      top = top ? std::max(*top, area) : area;
    }
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const summary::RunSummary& run = runs[i].summary->run;
    if (!run.best) {
      const std::string why = notices(*runs[i].summary).roc.value_or("no ROC integral");
      std::string flat = why;
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      lines.push_back({runs[i].label + ": " + flat, run_colour(i)});
      continue;
    }
    const summary::ScanStats& best = run.scans[*run.best];
    const double area = *best.roc_integral;
    lines.push_back({runs[i].label + ": " + fixed(area, 5) + " +- " +
                         fixed(*best.roc_integral_error, 5) + " at " + trees_text(best.ntree),
                     run_colour(i)});
    lines.push_back(
        {"   " + trees_text(run.scans[*run.fewest].ntree) + " needed; " +
             (area == *top ? "the best run" : fixed(*top - area, 5) + " below the best"),
         kNote});
  }
  lines.push_back({"best ROC integral +- standard error (Hanley-McNeil);", kNote});
  lines.push_back({"needed: the fewest trees within 1 s.e. of it", kNote});
  text_panel(grid_box(1, 1), "Comparison (from ntuple 12)", lines);
}

void heading(const std::vector<LabelledRun>& runs) {
  plvpor(0, 1, 0.93, 1);
  plwind(0, 1, 0, 1);
  std::string text = "bdteval comparison: ";
  for (std::size_t i = 0; i < runs.size(); ++i) text += (i == 0 ? "" : " vs ") + runs[i].label;
  plcol0(kBlack);
  plschr(0, 1.45);
  plptex(0.5, 0.45, 1, 0, 0.5, plain(text).c_str());
  plschr(0, 1.0);
}

}  // namespace

void draw_comparison(const std::vector<LabelledRun>& runs, const std::string& device,
                     std::FILE* out) {
  open_page(device, out, kPageWidth, kPageHeight, kTextScale);
  heading(runs);
  roc_panel(runs);
  roc_integral_panel(runs);
  ratio_panel(runs);
  comparison_panel(runs);
  plend();
}

}  // namespace bdt::plot
