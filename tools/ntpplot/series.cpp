/*
 * Computes axis windows and draws the data series of a plot panel with PLplot: background ratios,
 * ROC curves on linear and log scales, and ROC integrals with error bars. The window functions
 * scan the data first and return the panel's limits; the draw functions then add one series at a
 * time to the current panel. The ratio axis chosen with its window must be handed on to the
 * drawing, so that both place values alike. Points are gathered into runs and each run is drawn as
 * one line, broken at missing values or where the line style changes.
 */
#include "tools/ntpplot/series.h"

#include <algorithm>
#include <cmath>

namespace bdt::plot {
namespace {

// x range of a trees axis: every scan, with a margin.
void trees_range(const std::vector<double>& ntrees, Window& w) {
  // With no scans the window keeps the x range its caller gave it, 0 to 1.
  if (ntrees.empty()) return;
  const auto [lo, hi] = std::minmax_element(ntrees.begin(), ntrees.end());
  // The largest of three margins wins. Scans from 100 to 500 trees give 20, 25 and 0.5, so the
  // axis runs from 75 to 525. The last two keep the window from having zero width when there is a
  // single scan: one at 10 trees gets 9.5 to 10.5.
  const double pad = std::max({(*hi - *lo) * 0.05, std::abs(*hi) * 0.05, 0.5});
  w.x0 = *lo - pad;
  w.x1 = *hi + pad;
}

}  // namespace

// `axis` is an output: it is chosen here from the values of all runs together, and
// draw_ratio_series needs it. `free` divides the height, so it must be above 0: with data placed
// from 0 to 3 and `free` 0.75, the window reaches up to 4.
Window ratio_window(const std::vector<const FileSummary*>& runs, RatioAxis& axis, PLFLT free) {
  std::vector<double> values, ntrees;
  for (const FileSummary* s : runs) {
    for (const auto& per_target : s->ratios) {
      for (const auto& r : per_target) {
        if (r) values.push_back(*r);
      }
    }
    // Tree counts are taken even for scans without a ratio, so the x range covers every scan.
    ntrees.insert(ntrees.end(), s->ratio_ntrees.begin(), s->ratio_ntrees.end());
  }
  axis = choose_ratio_axis(values);
  // Headroom above the data keeps the legend clear of it.
  Window w{0, 1, axis.place(axis.lo),
           axis.place(axis.lo) + (axis.place(axis.hi) - axis.place(axis.lo)) / free};
  trees_range(ntrees, w);
  return w;
}

// `ratios[t]` must hold one entry per element of `ratio_ntrees`, as both are read with the same
// index.
bool draw_ratio_series(const FileSummary& s, std::size_t t, const RatioAxis& axis, PLINT colour) {
  plcol0(colour);
  plwidth(2.0);
  // Lines join neighbouring scans that both have a value; every value also
  // gets a marker, so a lone one still shows.
  std::vector<PLFLT> x, y, px, py, hx, hy;
  // Ends the current line. A run of one point has no segment to draw and is left to its marker.
  const auto flush = [&] {
    if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    x.clear();
    y.clear();
  };
  for (std::size_t i = 0; i < s.ratio_ntrees.size(); ++i) {
    const auto& r = s.ratios[t][i];
    if (!r) {
      flush();
      continue;
    }
    x.push_back(s.ratio_ntrees[i]);
    y.push_back(axis.place(*r));
    // The background counts may be missing for a whole target or a single scan; such a value then
    // gets the filled marker.
    const auto& selected = t < s.ratio_background.size() ? s.ratio_background[t][i] : std::nullopt;
    const bool few = selected && *selected < static_cast<double>(kFewBackgroundEvents);
    (few ? hx : px).push_back(x.back());
    (few ? hy : py).push_back(y.back());
  }
  // The last run has no gap after it to end it, so it is drawn here.
  flush();
  plwidth(1.0);
  // Markers shrink once there are more than 40 scans, counting those without a value, so that they
  // crowd each other less.
  plschr(0, s.ratio_ntrees.size() > 40 ? 0.5 : 0.8);
  // There are three symbols, so targets from the third on share the last one.
  const std::size_t k = std::min<std::size_t>(t, 2);
  if (!px.empty()) plstring(static_cast<PLINT>(px.size()), px.data(), py.data(), target_symbols[k]);
  if (!hx.empty()) plstring(static_cast<PLINT>(hx.size()), hx.data(), hy.data(), hollow_symbols[k]);
  plschr(0, 1.0);
  return !hx.empty();
}

// The limits lie slightly above 1 so that a curve reaching 1 is not drawn on the frame.
Window roc_window() { return Window{0, 1.005, 0, 1.03}; }

namespace {

// Draws the curve through (x(p), y(p)) of the points that `keep`, dashed
// where the segment into a point rests on few background events.
template <typename X, typename Y, typename Keep>
bool draw_dashed_where_few(const RocCurve& curve, PLINT colour, X x_of, Y y_of, Keep keep) {
  plcol0(colour);
  plwidth(2.5);
  bool any_dashed = false, dashed = false;
  std::vector<PLFLT> x, y;
  // Draws the piece gathered so far in the style it was started with, and notes whether it was
  // dashed.
  const auto draw = [&] {
    pllsty(dashed ? 2 : 1);
    if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    any_dashed = any_dashed || dashed;
  };
  const auto& p = curve.points;
  for (std::size_t i = 1; i < p.size(); ++i) {
    // `keep` is tested before x_of and y_of are called, so these may rely on it. A rejected point
    // removes the segments on both sides of it.
    if (!keep(p[i - 1]) || !keep(p[i])) continue;
    const bool few = p[i].bkg_selected < kFewBackgroundEvents;
    // A new piece starts at the first segment, at a change of style, or when the last stored x is
    // not that of p[i - 1], as after rejected points. The exact comparison works because both
    // values come from the same x_of.
    if (x.empty() || few != dashed || x.back() != x_of(p[i - 1])) {
      if (!x.empty()) draw();
      // The new piece begins at the previous point, so it touches the piece before it where only
      // the style changed.
      x = {x_of(p[i - 1])};
      y = {y_of(p[i - 1])};
      dashed = few;
    }
    x.push_back(x_of(p[i]));
    y.push_back(y_of(p[i]));
  }
  if (!x.empty()) draw();
  pllsty(1);
  plwidth(1.0);
  return any_dashed;
}

}  // namespace

bool draw_roc_curve(const RocCurve& curve, PLINT colour) {
  return draw_dashed_where_few(
      curve, colour, [](const summary::RocPoint& p) { return p.sig_eff; },
      [](const summary::RocPoint& p) { return 1 - p.bkg_eff; },
      [](const summary::RocPoint&) { return true; });
}

Window roc_log_window(const std::vector<const RocCurve*>& curves) {
  double top = 1;
  for (const RocCurve* c : curves) {
    for (const summary::RocPoint& p : c->points) {
      // Points that select no background are left out, since their rejection would divide by zero.
      if (p.bkg_selected > 0) top = std::max(top, 1 / p.bkg_eff);
    }
  }
  // A smallest background efficiency of 0.0001 gives log10(10000) = 4 and a top of 4.2. The floor
  // of 1 keeps the window open when no point has any background.
  return Window{0, 1.005, 0, std::max(1.0, std::log10(top) * 1.05)};
}

bool draw_roc_log_curve(const RocCurve& curve, PLINT colour) {
  return draw_dashed_where_few(
      curve, colour, [](const summary::RocPoint& p) { return p.sig_eff; },
      [](const summary::RocPoint& p) { return std::log10(1 / p.bkg_eff); },
      [](const summary::RocPoint& p) { return p.bkg_selected > 0; });
}

Window roc_integral_window(const std::vector<const FileSummary*>& runs) {
  std::vector<double> ntrees;
  // The limits start crossed, so that lo > hi afterwards means no scan had an integral.
  double lo = 1, hi = 0;
  for (const FileSummary* s : runs) {
    for (const summary::ScanStats& scan : s->run.scans) {
      ntrees.push_back(scan.ntree);
      if (!scan.roc_integral) continue;
      // The error is read without a test: it must be set wherever the integral is.
      lo = std::min(lo, *scan.roc_integral - *scan.roc_integral_error);
      hi = std::max(hi, *scan.roc_integral + *scan.roc_integral_error);
    }
  }
  if (lo > hi) {
    lo = 0.5;
    hi = 1;
  }
  // At least 0.05 tall, so that tick labels stay apart at two decimals, and
  // never above 1, which no ROC integral exceeds.
  const double span = std::max(hi - lo, 0.05);
  const double top = std::min(1.0, hi + span * 0.05);
  // Taking the lower of the two bottoms keeps the height at `span` or more even when the top is
  // cut at 1. Limits of 0.90 and 0.91 give a span of 0.05, a top of 0.9125 and a bottom of 0.8625.
  Window w{0, 1, std::max(0.0, std::min(lo - span * 0.05, top - span)), top};
  trees_range(ntrees, w);
  return w;
}

void draw_roc_integrals(const FileSummary& s, PLINT colour) {
  std::vector<PLFLT> x, y, lo, hi;
  // Draws one unbroken stretch of scans: a thick line if there are two or more, then thin error
  // bars, which a lone scan gets too.
  const auto flush = [&] {
    plcol0(colour);
    plwidth(2.0);
    if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    plwidth(1.0);
    if (!x.empty()) plerry(static_cast<PLINT>(x.size()), x.data(), lo.data(), hi.data());
    x.clear();
    y.clear();
    lo.clear();
    hi.clear();
  };
  for (const summary::ScanStats& scan : s.run.scans) {
    if (!scan.roc_integral) {
      flush();
      continue;
    }
    x.push_back(scan.ntree);
    y.push_back(*scan.roc_integral);
    lo.push_back(*scan.roc_integral - *scan.roc_integral_error);
    hi.push_back(*scan.roc_integral + *scan.roc_integral_error);
  }
  flush();
  plcol0(colour);
  // The index counts into `run.scans`, and the scan it names must have an integral, as the value
  // is read without a test.
  const auto mark = [&](const std::optional<std::size_t>& index, const char* symbol, PLFLT size) {
    if (!index) return;
    PLFLT mx = s.run.scans[*index].ntree, my = *s.run.scans[*index].roc_integral;
    plschr(0, size);
    plstring(1, &mx, &my, symbol);
    plschr(0, 1.0);
  };
  // When both marks fall on one scan, the larger ring leaves the smaller triangle visible inside
  // it.
  mark(s.run.best, kBestSymbol, 1.6);
  mark(s.run.fewest, kFewestSymbol, 1.0);
  plcol0(kBlack);
}

}  // namespace bdt::plot
