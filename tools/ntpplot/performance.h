// The reductions behind the ntpplot figure, free of any drawing: threshold
// scans of ntuple 10 turned into purity curves, and the boosted scores of
// ntuple 12 at the last scan turned into normalised histograms. Everything
// here consumes rows one at a time, so a file of millions of events is
// reduced in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace bdt::plot {

// One threshold of a scan: a row of ntuple 10 (eff, purity and ratio in %).
struct Threshold {
  double eff = 0;
  double purity = 0;
  double ratio = 0;
};

// The scans drawn as purity curves: every scan when there are at most
// `at_most`, otherwise the first, the last, and at_most - 2 between them
// spread evenly in log(ntree) (counts below 1 taken as 1), each snapped to a
// round 1-2-5 count (10, 20, 50, 100, ...) when a scan with that count is
// there and not yet taken, else the nearest count not yet taken. Returns
// indices into `ntrees`, ascending.
std::vector<std::size_t> pick_scans(std::span<const double> ntrees, std::size_t at_most = 6);

// The y axis of the background-ratio panel. Logarithmic when the positive
// values span more than a factor 10 and none is negative; values of 0 then
// sit on the bottom edge, which is placed a decade or more below the smallest
// positive value so that they stay apart from it.
struct RatioAxis {
  bool log = false;
  double lo = 0, hi = 1;       // in ratio units (%)
  bool zeros_clipped = false;  // some value sits on the bottom edge

  // Where a ratio goes in plot coordinates: log10 on a log axis.
  double place(double ratio) const;
};
RatioAxis choose_ratio_axis(std::span<const double> ratios);  // non-finite ignored

// Splits the rows of ntuple 10 into scans, a scan being a run of rows with
// one ntree value, and hands each finished scan to `on_scan`. Rows whose
// ntree is not finite belong to no scan and are skipped.
class ScanSplitter {
 public:
  using Callback = std::function<void(double ntree, std::span<const Threshold>)>;
  explicit ScanSplitter(Callback on_scan) : on_scan_(std::move(on_scan)) {}

  void add(double ntree, const Threshold& row);
  void finish();  // hands over the last scan

 private:
  Callback on_scan_;
  std::optional<double> ntree_;
  std::vector<Threshold> rows_;
};

// Fixed-width bins over [lo, hi]; hi itself falls in the last bin.
class Histogram {
 public:
  Histogram(double lo, double hi, std::size_t bins);

  void fill(double x);  // x outside [lo, hi] or NaN is counted, not binned

  double lo() const { return lo_; }
  double hi() const { return hi_; }
  std::size_t bins() const { return counts_.size(); }
  double edge(std::size_t i) const;  // lower edge of bin i; edge(bins()) == hi
  uint64_t count(std::size_t i) const { return counts_[i]; }
  uint64_t entries() const { return entries_; }  // binned values
  uint64_t outside() const { return outside_; }
  // Share of the binned values in bin i (the bins sum to 1; all 0 when empty).
  double fraction(std::size_t i) const;

 private:
  double lo_, hi_;
  std::vector<uint64_t> counts_;
  uint64_t entries_ = 0, outside_ = 0;
};

// First pass over ntuple 12: the largest ntree (the last scan) and the range
// of the finite scores among the rows of that scan.
class LastScanRange {
 public:
  void add(double ntree, double score);

  bool has_scan() const { return ntree_.has_value(); }
  double ntree() const { return *ntree_; }
  // min and max finite score at the last scan; none when it has none.
  std::optional<std::pair<double, double>> score_range() const;

 private:
  std::optional<double> ntree_;
  double min_ = 0, max_ = 0;
  bool any_score_ = false;
};

// The score distributions at the last scan.
struct ScoreDistributions {
  double ntree = 0;
  Histogram signal, background;
  uint64_t non_finite = 0;  // rows of the last scan whose score is NaN or infinite
  uint64_t unlabelled = 0;  // rows of the last scan labelled neither +1 nor -1 (no class)
};

// Second pass over ntuple 12: fills the histograms with the rows of the
// last scan found by the first pass. The bins span that scan's finite
// scores (a range of width 0 is widened around the value).
class ScoreHistogrammer {
 public:
  ScoreHistogrammer(const LastScanRange& range, std::size_t bins);

  void add(double ntree, double score, double signal);
  const ScoreDistributions& result() const { return result_; }

 private:
  ScoreDistributions result_;
};

}  // namespace bdt::plot
