/*
 * Picks the scans to draw, chooses the ratio axis, and reduces rows to scans and histograms as
 * they stream past. ScanSplitter buffers one scan at a time and needs a closing finish(). The
 * scores take two passes: LastScanRange must see every row before ScoreHistogrammer is built from
 * it, because the tree count and bin edges are fixed at construction.
 */
#include "tools/ntpplot/performance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace bdt::plot {

namespace {

double log_count(double ntree) { return std::log(std::max(ntree, 1.0)); }

// The 1-2-5 count nearest to `value` in log scale.
double round_count(double value) {
  // Compares 1, 2, 5 and 10 times the decade by log distance. For 30 the distances to 20 and 50
  // are 0.41 and 0.51, so 20 wins; for 35 they are 0.56 and 0.36, so 50 wins. The step 10 lets 9.9
  // reach 10 although its decade is 1.
  const double decade = std::pow(10.0, std::floor(std::log10(std::max(value, 1.0))));
  double best = decade;
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    const double candidate = step * decade;
    if (std::abs(std::log(candidate / value)) < std::abs(std::log(best / value))) best = candidate;
  }
  return best;
}

}  // namespace

std::vector<std::size_t> pick_scans(std::span<const double> ntrees, std::size_t at_most) {
  std::vector<std::size_t> picked;
  if (ntrees.size() <= at_most) {
    for (std::size_t i = 0; i < ntrees.size(); ++i) picked.push_back(i);
    return picked;
  }
  if (at_most == 0) return picked;
  std::vector<bool> taken(ntrees.size(), false);
  const auto take = [&](std::size_t i) {
    taken[i] = true;
    picked.push_back(i);
  };
  take(0);
  if (at_most >= 2) take(ntrees.size() - 1);
  const double from = log_count(ntrees.front()), to = log_count(ntrees.back());
  // The ends are already taken, so k covers the at_most - 2 inner places. Between 1 and 1000 trees
  // with at_most 4, the targets are 10 and 100.
  for (std::size_t k = 1; k + 1 < at_most; ++k) {
    const double target =
        std::exp(from + (to - from) * static_cast<double>(k) / static_cast<double>(at_most - 1));
    const double round = round_count(target);
    std::optional<std::size_t> choice;
    for (std::size_t i = 0; i < ntrees.size() && !choice; ++i) {
      if (!taken[i] && ntrees[i] == round) choice = i;
    }
    if (!choice) {
      double distance = std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < ntrees.size(); ++i) {
        const double d = std::abs(log_count(ntrees[i]) - std::log(target));
        if (!taken[i] && d < distance) {
          distance = d;
          choice = i;
        }
      }
    }
    if (choice) take(*choice);
  }
  // The ends were taken before the inner scans, so the indices are not yet in order.
  std::sort(picked.begin(), picked.end());
  return picked;
}

double RatioAxis::place(double ratio) const {
  if (!log) return ratio;
  // Raises a ratio of 0 to the bottom edge, as its logarithm would be minus infinity.
  return std::log10(std::max(ratio, lo));
}

RatioAxis choose_ratio_axis(std::span<const double> ratios) {
  double min = std::numeric_limits<double>::infinity(), max = -min;
  double min_positive = std::numeric_limits<double>::infinity(), max_positive = 0;
  bool any = false, zero = false;
  for (double r : ratios) {
    if (!std::isfinite(r)) continue;
    any = true;
    min = std::min(min, r);
    max = std::max(max, r);
    if (r > 0) {
      min_positive = std::min(min_positive, r);
      max_positive = std::max(max_positive, r);
    } else if (r == 0) {
      zero = true;
    }
  }
  RatioAxis axis;
  if (!any) return axis;
  if (min >= 0 && max_positive > 0 && max_positive > 10 * min_positive) {
    axis.log = true;
    // For ratios 0, 0.3 and 40 the decade below 0.3 is 0.1, and the zero moves the edge one
    // further to 0.01; the top becomes 100.
    axis.lo = std::pow(10.0, std::floor(std::log10(min_positive)) - (zero ? 1 : 0));
    axis.hi = std::pow(10.0, std::ceil(std::log10(max_positive)));
    axis.zeros_clipped = zero;
    return axis;
  }
  // The linear axis always includes 0 and leaves 5 % beyond the extreme values: a maximum of 8
  // gives a top of 8.4.
  axis.lo = std::min(0.0, min);
  axis.hi = max > 0 ? max * 1.05 : 1.0;
  if (axis.lo < 0) axis.lo *= 1.05;
  return axis;
}

void ScanSplitter::add(double ntree, const Threshold& row) {
  if (!std::isfinite(ntree)) return;
  // A changed count closes the scan before it. A skipped non-finite row does not, so equal counts
  // on both sides of it stay one scan.
  if (ntree_ && *ntree_ != ntree) finish();
  ntree_ = ntree;
  rows_.push_back(row);
}

// Does nothing but reset when no scan is open. The rows are cleared after the callback, which must
// copy what it wants to keep.
void ScanSplitter::finish() {
  if (ntree_) on_scan_(*ntree_, rows_);
  ntree_.reset();
  rows_.clear();
}

Histogram::Histogram(double lo, double hi, std::size_t bins) : lo_(lo), hi_(hi), counts_(bins, 0) {
  // Written as !(lo < hi) so that a NaN bound is rejected too.
  if (bins == 0 || !(lo < hi) || !std::isfinite(hi - lo)) {
    throw std::invalid_argument("histogram needs bins > 0 over a finite range lo < hi");
  }
}

void Histogram::fill(double x) {
  if (!(x >= lo_ && x <= hi_)) {
    ++outside_;
    return;
  }
  const double position = (x - lo_) / (hi_ - lo_) * static_cast<double>(counts_.size());
  // With 40 bins over -1 to 1, x = 0 lands in bin 20; x = 1 gives position 40, which is pulled
  // back to bin 39.
  const auto bin = std::min(static_cast<std::size_t>(position), counts_.size() - 1);
  ++counts_[bin];
  ++entries_;
}

double Histogram::edge(std::size_t i) const {
  if (i >= counts_.size()) return hi_;
  return lo_ + (hi_ - lo_) * static_cast<double>(i) / static_cast<double>(counts_.size());
}

double Histogram::fraction(std::size_t i) const {
  return entries_ == 0 ? 0.0 : static_cast<double>(counts_[i]) / static_cast<double>(entries_);
}

void LastScanRange::add(double ntree, double score) {
  if (!std::isfinite(ntree)) return;
  // A larger tree count discards the range gathered so far, so the scans may come in any order.
  if (!ntree_ || ntree > *ntree_) {
    ntree_ = ntree;
    any_score_ = false;
  }
  if (ntree != *ntree_ || !std::isfinite(score)) return;
  if (!any_score_) {
    min_ = max_ = score;
    any_score_ = true;
  } else {
    min_ = std::min(min_, score);
    max_ = std::max(max_, score);
  }
}

std::optional<std::pair<double, double>> LastScanRange::score_range() const {
  if (!any_score_) return std::nullopt;
  return std::pair{min_, max_};
}

namespace {

std::pair<double, double> bin_range(const LastScanRange& range) {
  const auto scores = range.score_range();
  // Histogram refuses an empty range, so a scan without finite scores still gets a valid one.
  if (!scores) return {-0.5, 0.5};
  const auto [lo, hi] = *scores;
  if (lo < hi) return {lo, hi};
  // One value only: a bin range around it, wide enough to be resolved at
  // that magnitude.
  const double pad = std::max(0.5, std::abs(lo) * 1e-3);
  // A single score of 2000 gives 1998 to 2002, and one of 0 gives -0.5 to 0.5.
  return {lo - pad, hi + pad};
}

ScoreDistributions empty_distributions(const LastScanRange& range, std::size_t bins) {
  const auto [lo, hi] = bin_range(range);
  return {range.has_scan() ? range.ntree() : 0.0, Histogram(lo, hi, bins), Histogram(lo, hi, bins),
          0, 0};
}

}  // namespace

ScoreHistogrammer::ScoreHistogrammer(const LastScanRange& range, std::size_t bins)
    : result_(empty_distributions(range, bins)) {}

// Every row of the last scan is counted in exactly one place; a non-finite score is tested first,
// whatever the label.
void ScoreHistogrammer::add(double ntree, double score, double signal) {
  if (!(ntree == result_.ntree)) return;
  if (!std::isfinite(score)) {
    ++result_.non_finite;
  } else if (signal == 1) {
    result_.signal.fill(score);
  } else if (signal == -1) {
    result_.background.fill(score);
  } else {
    ++result_.unlabelled;
  }
}

}  // namespace bdt::plot
