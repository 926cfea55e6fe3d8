// The data series that the single-run figure and the comparison figure both
// draw: background ratio against trees, ROC curves, ROC integral against
// trees. Each draws into the current panel; the windows leave room at the
// top for the panel's legend where it has one.
#pragma once

#include <vector>

#include "tools/ntpplot/canvas.h"
#include "tools/ntpplot/file_summary.h"
#include "tools/ntpplot/performance.h"

namespace bdt::plot {

inline constexpr const char* target_symbols[] = {"●", "■", "▲"};
inline constexpr const char* hollow_symbols[] = {"○", "□", "△"};

// The window of a background-ratio panel over every run's values, which
// stay below `free` of its height.
Window ratio_window(const std::vector<const FileSummary*>& runs, RatioAxis& axis, PLFLT free);

// Target t of one run: lines between neighbouring scans with a value, a
// marker on every value, hollow where fewer than kFewBackgroundEvents
// background events are selected there. Returns whether any was hollow.
bool draw_ratio_series(const FileSummary& s, std::size_t t, const RatioAxis& axis, PLINT colour);

// The ROC panel's window: signal efficiency against background rejection.
Window roc_window();

// One ROC curve as background rejection (1 - background efficiency) against
// signal efficiency; dashed where it rests on fewer than
// kFewBackgroundEvents selected background events. Returns whether any of
// it was dashed.
bool draw_roc_curve(const RocCurve& curve, PLINT colour);

// The log-scale ROC panel's window: signal efficiency against log10 of the
// background rejection 1 / background efficiency, up to the largest
// rejection a single selected background event gives.
Window roc_log_window(const std::vector<const RocCurve*>& curves);

// One ROC curve as log10(1 / background efficiency) against signal
// efficiency, where any background is selected; dashed as above.
bool draw_roc_log_curve(const RocCurve& curve, PLINT colour);

// The window of a ROC-integral panel over every run's scans; it never
// goes above 1.
Window roc_integral_window(const std::vector<const FileSummary*>& runs);

// A run's ROC integral at every scan with ±1 standard error bars; the best
// scan ringed and the fewest trees needed marked by a triangle.
void draw_roc_integrals(const FileSummary& s, PLINT colour);

inline constexpr const char* kBestSymbol = "○";
inline constexpr const char* kFewestSymbol = "▼";

}  // namespace bdt::plot
