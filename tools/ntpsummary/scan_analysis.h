// What one scan says about how well the scores separate signal from
// background: the ROC integral with its statistical uncertainty, signal and
// background efficiencies at fixed working points, and the separation.
//
// The ROC curve is the polyline through the points (background efficiency,
// signal efficiency) of every cut "score >= t", t running down the distinct
// scores (ranked as score_order.h says), from (0, 0) to (1, 1). Its integral
// is exact: the probability that a signal event outranks a background event,
// a tie counting one half.
//
// A working point is given twice. Interpolated: read off the polyline,
// linearly between neighbouring distinct scores, which on coarse or tied
// scores can be a value no cut gives. Achievable: the best cut "score >= t"
// the scores allow, its threshold and the events it selects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bdt::summary {

// One scan's events: rank keys of the signal and background scores. A label
// of +1 is signal, -1 background (what bdteval writes); any other label
// (0, NaN, 0.5, 2, ...) is no class of the program's, so the row is left out
// and only counted.
struct ScanScores {
  std::vector<uint32_t> signal, background;  // sorted by sort()
  // The same keys in row order, kept by sort() for the paired comparison
  // of scans of the same events.
  std::vector<uint32_t> signal_in_order, background_in_order;
  uint64_t unlabelled = 0;

  void add(float score, float label);
  void clear();
  // Sorts both classes (needed before any of the functions below).
  void sort();

 private:
  std::vector<uint32_t> scratch_;
};

// Working points, in per cent: signal efficiency at these background
// efficiencies, background efficiency at these signal efficiencies.
inline constexpr std::array<int, 3> kBkgEffPoints = {1, 10, 30};
inline constexpr std::array<int, 6> kSigEffPoints = {30, 50, 70, 80, 90, 95};

// A target efficiency num/den, compared exactly against event counts
// (selected * den against num * total).
struct Fraction {
  uint64_t num = 0, den = 1;
  double value() const { return static_cast<double>(num) / static_cast<double>(den); }
};

// A key above every score's: the cut that selects nothing.
inline constexpr uint32_t kSelectNothingKey = 0xFFFFFFFFu;

// A cut "score >= threshold" the scan's scores can reach, as the rank key
// of its threshold (score_order.h; the NaN key selects every event,
// kSelectNothingKey none) and the events it selects.
struct Cut {
  uint32_t key = kSelectNothingKey;
  uint64_t signal = 0, background = 0;
};

// Bins of the separation histograms, fixed-width over the scan's finite
// scores. Scores that are not finite are left out (and the classes'
// shares taken over the finite ones): a NaN or infinite score has no place
// on the score axis, and binning it at an edge would make the separation
// of a run with overflowing scores depend on where they were put. A single
// finite value goes to the middle bin.
inline constexpr std::size_t kSeparationBins = 100;

struct ScanStats {
  double ntree = 0;
  uint64_t signal = 0, background = 0, unlabelled = 0;
  // All of these need both signal and background events; efficiencies are
  // fractions (0..1).
  std::optional<double> roc_integral;
  std::optional<double> roc_integral_error;  // Hanley-McNeil standard error
  // Interpolated working points.
  std::array<std::optional<double>, kBkgEffPoints.size()> sig_eff_at_bkg;
  std::array<std::optional<double>, kSigEffPoints.size()> bkg_eff_at_sig;
  // Achievable ones: the cut with the most signal whose background
  // efficiency is at most the target (the least background on a tie), and
  // the cut with the least background whose signal efficiency is at least
  // the target (the most signal on a tie).
  std::array<std::optional<Cut>, kBkgEffPoints.size()> cut_at_bkg;
  std::array<std::optional<Cut>, kSigEffPoints.size()> cut_at_sig;
  // <S^2> = 1/2 sum (s - b)^2 / (s + b), 0..1, over the finite scores; none
  // when a class has no finite score.
  std::optional<double> separation;
  uint64_t non_finite = 0;  // labelled events whose score is NaN or infinite
};

// Everything above for sorted `scores`.
ScanStats analyse_scan(double ntree, const ScanScores& scores);

// The Hanley-McNeil (1982) standard error of a ROC integral `area` measured
// with `positives` signal and `negatives` background events.
double hanley_mcneil_error(double area, uint64_t positives, uint64_t negatives);

// The achievable cuts for any target, chosen as above, on sorted scores
// with both classes.
Cut cut_for_background(const ScanScores& scores, Fraction target);
Cut cut_for_signal(const ScanScores& scores, Fraction target);
// The events "score >= threshold" selects (threshold not NaN).
Cut cut_at_score(const ScanScores& scores, float threshold);

// The cut with the largest S / sqrt(S + B), S and B the selected signal and
// background counts times signal_scale and background_scale (expected
// yields over events in the sample); the tightest on a tie. None when no
// cut selects signal.
std::optional<Cut> most_significant_cut(const ScanScores& scores, double signal_scale,
                                        double background_scale);

// Whether an interpolated efficiency lies outside the 68 % Clopper-Pearson
// interval of the achievable one, selected of total: the two then differ by
// more than the statistical error of the achievable value.
bool beyond_statistical_error(double interpolated, uint64_t selected, uint64_t total);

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
