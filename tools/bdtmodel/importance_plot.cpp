/*
 * Filters and ranks the variables of a finished summary, then draws the leading ones as horizontal
 * bars on one PLplot page. Ranking comes before the page opens because the window is scaled to the
 * number of bars and the longest of them. The drawing calls act on PLplot's current viewport,
 * window and colour, so their order matters, and plend must come last.
 */
#include "tools/bdtmodel/importance_plot.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "tools/ntpplot/canvas.h"

namespace bdt::modelview {
namespace {

constexpr PLINT kPageWidth = 900, kPageHeight = 700;
constexpr PLFLT kTextScale = 0.9;
constexpr size_t kMostBars = 25;

}  // namespace

void draw_importance(const ModelSummary& s, const std::string& source, const std::string& device,
                     std::FILE* out) {
  using namespace bdt::plot;
  std::vector<size_t> used;
  for (size_t v = 0; v < s.splits.size(); ++v)
    if (s.splits[v] > 0) used.push_back(v);
  // Weighted split counts first; NaN (a NaN weight) ranks last.
  auto key = [&](size_t v) {
    // NaN compares false both ways and would leave the sort without a valid ordering; -INFINITY
    // gives it a fixed place.
    return std::isnan(s.weighted_splits[v]) ? -INFINITY : s.weighted_splits[v];
  };
  std::stable_sort(used.begin(), used.end(), [&](size_t a, size_t b) {
    if (key(a) != key(b)) return key(a) > key(b);
    return s.splits[a] > s.splits[b];
  });
  const size_t bars = std::min(used.size(), kMostBars);

  open_page(device, out, kPageWidth, kPageHeight, kTextScale);
  double longest = 0;
  for (size_t i = 0; i < bars; ++i) longest = std::max(longest, std::fabs(key(used[i])));
  if (!(longest > 0) || !std::isfinite(longest)) longest = 1;
  // The extra 30 percent leaves room for the labels right of the bars. With 3 bars the centres are
  // 3, 2 and 1, and the top, 3.5, clears the upper bar's edge at 3.35.
  const Window w{0, longest * 1.3, 0, static_cast<PLFLT>(std::max<size_t>(bars, 1)) + 0.5};
  const std::string title = "variable importance: " + source + " (" + std::to_string(s.trees) +
                            " trees, " + std::to_string(used.size()) + " of " +
                            std::to_string(kVariables) + " variables used)";
  // A frame of its own: the y axis names variables, not numbers.
  plvpor(0.1, 0.95, 0.12, 0.9);
  plwind(w.x0, w.x1, w.y0, w.y1);
  plcol0(kGrid);
  plbox("g", 0, 0, "", 0, 0);
  plcol0(kBlack);
  plbox("bcnst", 0, 0, "bc", 0, 0);
  plschr(0, 1.15);
  plmtex("t", 1.2, 0.5, 0.5, plain(title).c_str());
  plschr(0, 1.05);
  plmtex("b", 2.7, 0.5, 0.5, "splits weighted by the tree weights");
  plschr(0, 1.0);
  if (bars == 0) centred_message(w, "no split tests any variable");
  for (size_t i = 0; i < bars; ++i) {
    const size_t v = used[i];
    const PLFLT y = static_cast<PLFLT>(bars - i);  // the most important on top
    // A negative or non-finite count gets a bar of no length; its name and split label are still
    // drawn.
    const PLFLT length = std::isfinite(key(v)) ? std::max(0.0, key(v)) : 0.0;
    PLFLT x[4] = {0, length, length, 0};
    PLFLT yy[4] = {y - 0.35, y - 0.35, y + 0.35, y + 0.35};
    plcol0(kSignalLine);
    plfill(4, x, yy);
    plcol0(kBlack);
    // plmtex takes a fraction of the axis, not a world coordinate: the top one of 3 bars sits at 3
    // / 3.5, about 0.86.
    plmtex("lv", 0.8, (y - w.y0) / (w.y1 - w.y0), 1.0, ("x" + std::to_string(v + 1)).c_str());
    plcol0(kNote);
    plptex(length + longest * 0.01, y, 1, 0, 0.0,
           (std::to_string(s.splits[v]) + " splits").c_str());
  }
  if (used.size() > bars)
    footnote(0, std::to_string(used.size() - bars) + " more variables used, not shown");
  plend();
}

}  // namespace bdt::modelview
