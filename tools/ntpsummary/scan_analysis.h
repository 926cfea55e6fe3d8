// What one scan says about how well the scores separate signal from
// background: the ROC integral with its statistical uncertainty, signal and
// background efficiencies at fixed working points, and the separation.
//
// The ROC curve is the polyline through the points (background efficiency,
// signal efficiency) of every cut "score >= t", t running down the distinct
// scores (ranked as score_order.h says), from (0, 0) to (1, 1). Its integral
// is exact: the probability that a signal event outranks a background event,
// a tie counting one half. Efficiencies at a working point are read off the
// polyline, interpolated linearly between neighbouring distinct scores.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bdt::summary {

// One scan's events: rank keys of the signal and background scores. A label
// above 0 is signal (bdteval writes +1), below 0 background (-1); a label of
// 0 or NaN belongs to neither and is only counted.
struct ScanScores {
  std::vector<uint32_t> signal, background;
  uint64_t unlabelled = 0;

  void add(float score, float label);
  void clear();
  // Sorts both classes in place (needed before any of the functions below).
  void sort();

 private:
  std::vector<uint32_t> scratch_;
};

// Working points, in per cent: signal efficiency at these background
// efficiencies, background efficiency at these signal efficiencies.
inline constexpr std::array<int, 3> bkg_eff_points = {1, 10, 30};
inline constexpr std::array<int, 3> sig_eff_points = {30, 50, 70};

// Bins of the separation histograms, fixed-width over the scan's finite
// scores; NaN and -Inf scores go to the first bin, +Inf to the last (and a
// single finite value to the middle one).
inline constexpr std::size_t separation_bins = 100;

struct ScanStats {
  double ntree = 0;
  uint64_t signal = 0, background = 0, unlabelled = 0;
  // All of these need both signal and background events; efficiencies are
  // fractions (0..1).
  std::optional<double> roc_integral;
  std::optional<double> roc_integral_error;             // Hanley-McNeil standard error
  std::array<std::optional<double>, 3> sig_eff_at_bkg;  // at bkg_eff_points
  std::array<std::optional<double>, 3> bkg_eff_at_sig;  // at sig_eff_points
  std::optional<double> separation;                     // <S^2> = 1/2 sum (s - b)^2 / (s + b), 0..1
};

// Everything above for sorted `scores`.
ScanStats analyse_scan(double ntree, const ScanScores& scores);

// The Hanley-McNeil (1982) standard error of a ROC integral `area` measured
// with `positives` signal and `negatives` background events.
double hanley_mcneil_error(double area, uint64_t positives, uint64_t negatives);

struct RocPoint {
  double sig_eff = 0, bkg_eff = 0;
  uint64_t bkg_selected = 0;  // background events the cut keeps
};

// The ROC polyline of sorted `scores`, from (0, 0) to (1, 1), thinned for
// drawing: a vertex is kept where either efficiency has moved by `step` or
// more since the last one kept, or where the selected background count
// crosses `few_background` (so the curve can show where it rests on few
// events). Empty without signal or background.
std::vector<RocPoint> roc_curve(const ScanScores& scores, double step = 0.002,
                                uint64_t few_background = 10);

}  // namespace bdt::summary
