#include "tools/ntpsummary/scan_analysis.h"

#include <algorithm>
#include <cmath>

#include "tools/ntpsummary/binomial_interval.h"
#include "tools/ntpsummary/score_order.h"
#include "tools/ntpsummary/sort_keys.h"

namespace bdt::summary {

void ScanScores::add(float score, float label) {
  if (label == 1.0f) {
    signal.push_back(rank_key(score));
  } else if (label == -1.0f) {
    background.push_back(rank_key(score));
  } else {
    ++unlabelled;
  }
}

void ScanScores::clear() {
  signal.clear();
  background.clear();
  signal_in_order.clear();
  background_in_order.clear();
  unlabelled = 0;
}

void ScanScores::sort() {
  signal_in_order = signal;
  background_in_order = background;
  sort_keys(signal, scratch_);
  sort_keys(background, scratch_);
}

namespace {

// Calls visit(s, b, key) with the numbers of signal and background events
// at or above each distinct key, from the highest key down; the last call
// has every event.
template <typename Visit>
void walk_cuts(const std::vector<uint32_t>& sig, const std::vector<uint32_t>& bkg, Visit visit) {
  std::size_t i = sig.size(), j = bkg.size();
  while (i > 0 || j > 0) {
    uint32_t key = 0;
    if (i > 0) key = sig[i - 1];
    if (j > 0 && (i == 0 || bkg[j - 1] > key)) key = bkg[j - 1];
    while (i > 0 && sig[i - 1] == key) --i;
    while (j > 0 && bkg[j - 1] == key) --j;
    visit(uint64_t{sig.size() - i}, uint64_t{bkg.size() - j}, key);
  }
}

// Follows the achievable cut for a background target while the cuts are
// walked: the most signal whose background stays within it.
struct BackgroundTarget {
  Fraction target;
  uint64_t total;
  Cut cut{};
  void visit(uint64_t s, uint64_t b, uint32_t key) {
    // Among cuts with the most signal, the one with the least background.
    if (b * target.den <= target.num * total && s > cut.signal) { cut = {key, s, b}; }
  }
};

// ... and for a signal target: the least background that reaches it.
struct SignalTarget {
  Fraction target;
  uint64_t total;
  std::optional<Cut> cut;
  void visit(uint64_t s, uint64_t b, uint32_t key) {
    // Among cuts with the least background, the one with the most signal.
    if (!cut ? s * target.den >= target.num * total : b == cut->background) cut = Cut{key, s, b};
  }
};

// The signal efficiency at background efficiency pct % and the background
// efficiency at signal efficiency pct %, found while walking the cuts.
// Counts are compared as integers (selected * 100 against pct * total), so
// a working point that falls on a vertex is recognised exactly.
class WorkingPoints {
 public:
  WorkingPoints(uint64_t n_sig, uint64_t n_bkg) : n_sig_(n_sig), n_bkg_(n_bkg) {
    for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
      bkg_cuts_[k] = {{static_cast<uint64_t>(kBkgEffPoints[k]), 100}, n_bkg};
    }
    for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
      sig_cuts_[k] = {{static_cast<uint64_t>(kSigEffPoints[k]), 100}, n_sig, std::nullopt};
    }
  }

  void visit(uint64_t s, uint64_t b, uint32_t key) {
    for (BackgroundTarget& t : bkg_cuts_) t.visit(s, b, key);
    for (SignalTarget& t : sig_cuts_) t.visit(s, b, key);
    for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
      // The last vertex with b <= target: on a vertical run of vertices the
      // highest signal efficiency at that background efficiency.
      const auto target = static_cast<uint64_t>(kBkgEffPoints[k]) * n_bkg_;
      if (!sig_at_bkg_[k] && b * 100 > target) {
        sig_at_bkg_[k] = prev_b_ * 100 == target
                             ? as_eff(prev_s_, n_sig_)
                             : interpolate(prev_b_, prev_s_, b, s, target, n_sig_);
      }
    }
    for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
      // The first vertex with s >= target: on a horizontal run the lowest
      // background efficiency at that signal efficiency.
      const auto target = static_cast<uint64_t>(kSigEffPoints[k]) * n_sig_;
      if (!bkg_at_sig_[k] && s * 100 >= target) {
        bkg_at_sig_[k] = s * 100 == target ? as_eff(b, n_bkg_)
                                           : interpolate(prev_s_, prev_b_, s, b, target, n_bkg_);
      }
    }
    prev_s_ = s;
    prev_b_ = b;
  }

  // After the last vertex (every event selected).
  void finish(ScanStats& out) {
    for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
      out.sig_eff_at_bkg[k] = sig_at_bkg_[k] ? sig_at_bkg_[k] : 1.0;  // target 100 %
      out.cut_at_bkg[k] = bkg_cuts_[k].cut;
    }
    out.bkg_eff_at_sig = bkg_at_sig_;
    for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) out.cut_at_sig[k] = sig_cuts_[k].cut;
  }

 private:
  static double as_eff(uint64_t count, uint64_t total) {
    return static_cast<double>(count) / static_cast<double>(total);
  }
  // y at x = target / 100 on the segment (x0, y0)-(x1, y1), all as counts.
  static double interpolate(uint64_t x0, uint64_t y0, uint64_t x1, uint64_t y1, uint64_t target,
                            uint64_t y_total) {
    const double x = static_cast<double>(target) / 100.0;
    const double t = (x - static_cast<double>(x0)) / static_cast<double>(x1 - x0);
    const double y = static_cast<double>(y0) + t * static_cast<double>(y1 - y0);
    return y / static_cast<double>(y_total);
  }

  uint64_t n_sig_, n_bkg_;
  uint64_t prev_s_ = 0, prev_b_ = 0;
  std::array<std::optional<double>, kBkgEffPoints.size()> sig_at_bkg_;
  std::array<std::optional<double>, kSigEffPoints.size()> bkg_at_sig_;
  std::array<BackgroundTarget, kBkgEffPoints.size()> bkg_cuts_;
  std::array<SignalTarget, kSigEffPoints.size()> sig_cuts_;
};

// The keys of finite scores: strictly between those of -Inf and +Inf.
std::pair<std::vector<uint32_t>::const_iterator, std::vector<uint32_t>::const_iterator>
finite_range(const std::vector<uint32_t>& keys) {
  return {std::upper_bound(keys.begin(), keys.end(), rank_key(-INFINITY)),
          std::lower_bound(keys.begin(), keys.end(), rank_key(INFINITY))};
}

std::optional<double> separation(const std::vector<uint32_t>& sig,
                                 const std::vector<uint32_t>& bkg) {
  const auto [sig_first, sig_last] = finite_range(sig);
  const auto [bkg_first, bkg_last] = finite_range(bkg);
  if (sig_first == sig_last || bkg_first == bkg_last) return std::nullopt;
  const double from = std::min(score_of_key(*sig_first), score_of_key(*bkg_first));
  const double to = std::max(score_of_key(*(sig_last - 1)), score_of_key(*(bkg_last - 1)));
  const double width = to - from;
  const auto bin_of = [&](uint32_t key) -> std::size_t {
    if (!(width > 0)) return kSeparationBins / 2;  // one finite value: the middle
    const double position =
        (static_cast<double>(score_of_key(key)) - from) / width * double{kSeparationBins};
    return std::min(static_cast<std::size_t>(position), kSeparationBins - 1);
  };
  std::array<uint64_t, kSeparationBins> s{}, b{};
  for (auto k = sig_first; k != sig_last; ++k) ++s[bin_of(*k)];
  for (auto k = bkg_first; k != bkg_last; ++k) ++b[bin_of(*k)];
  const auto n_s = static_cast<double>(sig_last - sig_first);
  const auto n_b = static_cast<double>(bkg_last - bkg_first);
  double sum = 0;
  for (std::size_t i = 0; i < kSeparationBins; ++i) {
    const double fs = static_cast<double>(s[i]) / n_s, fb = static_cast<double>(b[i]) / n_b;
    if (fs + fb > 0) sum += (fs - fb) * (fs - fb) / (fs + fb);
  }
  return sum / 2;
}

uint64_t non_finite(const std::vector<uint32_t>& keys) {
  const auto [first, last] = finite_range(keys);
  return keys.size() - static_cast<uint64_t>(last - first);
}

}  // namespace

double hanley_mcneil_error(double area, uint64_t positives, uint64_t negatives) {
  const double np = static_cast<double>(positives), nn = static_cast<double>(negatives);
  const double q1 = area / (2 - area), q2 = 2 * area * area / (1 + area);
  const double variance =
      (area * (1 - area) + (np - 1) * (q1 - area * area) + (nn - 1) * (q2 - area * area)) /
      (np * nn);
  return std::sqrt(std::max(variance, 0.0));
}

ScanStats analyse_scan(double ntree, const ScanScores& scores) {
  ScanStats out;
  out.ntree = ntree;
  out.signal = scores.signal.size();
  out.background = scores.background.size();
  out.unlabelled = scores.unlabelled;
  if (out.signal == 0 || out.background == 0) return out;

  // Twice the area in units of one signal x one background event: each
  // background event counts the signal events above it twice and those
  // tied with it once.
  uint64_t twice_area = 0, prev_s = 0, prev_b = 0;
  WorkingPoints points(out.signal, out.background);
  walk_cuts(scores.signal, scores.background, [&](uint64_t s, uint64_t b, uint32_t key) {
    twice_area += (b - prev_b) * (prev_s + s);
    points.visit(s, b, key);
    prev_s = s;
    prev_b = b;
  });
  points.finish(out);
  const double area = static_cast<double>(twice_area) /
                      (2.0 * static_cast<double>(out.signal) * static_cast<double>(out.background));
  out.roc_integral = area;
  out.roc_integral_error = hanley_mcneil_error(area, out.signal, out.background);
  out.separation = separation(scores.signal, scores.background);
  out.non_finite = non_finite(scores.signal) + non_finite(scores.background);
  return out;
}

Cut cut_for_background(const ScanScores& scores, Fraction target) {
  BackgroundTarget t{target, scores.background.size()};
  walk_cuts(scores.signal, scores.background,
            [&](uint64_t s, uint64_t b, uint32_t key) { t.visit(s, b, key); });
  return t.cut;
}

Cut cut_for_signal(const ScanScores& scores, Fraction target) {
  SignalTarget t{target, scores.signal.size(), std::nullopt};
  walk_cuts(scores.signal, scores.background,
            [&](uint64_t s, uint64_t b, uint32_t key) { t.visit(s, b, key); });
  return t.cut.value_or(Cut{});
}

Cut cut_at_score(const ScanScores& scores, float threshold) {
  const uint32_t key = rank_key(threshold);
  const auto at_or_above = [key](const std::vector<uint32_t>& keys) {
    return uint64_t{keys.size()} -
           static_cast<uint64_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
  };
  return {key, at_or_above(scores.signal), at_or_above(scores.background)};
}

std::optional<Cut> most_significant_cut(const ScanScores& scores, double signal_scale,
                                        double background_scale) {
  std::optional<Cut> best;
  double best_value = 0;
  walk_cuts(scores.signal, scores.background, [&](uint64_t s, uint64_t b, uint32_t key) {
    const double S = static_cast<double>(s) * signal_scale;
    const double B = static_cast<double>(b) * background_scale;
    if (!(S > 0)) return;
    const double value = S / std::sqrt(S + B);
    if (!best || value > best_value) {
      best = Cut{key, s, b};
      best_value = value;
    }
  });
  return best;
}

bool beyond_statistical_error(double interpolated, uint64_t selected, uint64_t total) {
  const Interval i = clopper_pearson(selected, total);
  return interpolated < i.lo || interpolated > i.hi;
}

std::vector<RocPoint> roc_curve(const ScanScores& scores, double step, uint64_t few_background) {
  std::vector<RocPoint> curve;
  const auto n_sig = static_cast<double>(scores.signal.size());
  const auto n_bkg = static_cast<double>(scores.background.size());
  if (scores.signal.empty() || scores.background.empty()) return curve;
  curve.push_back({0, 0, 0});
  RocPoint pending;
  bool have_pending = false;
  walk_cuts(scores.signal, scores.background, [&](uint64_t s, uint64_t b, uint32_t) {
    const RocPoint p{static_cast<double>(s) / n_sig, static_cast<double>(b) / n_bkg, b};
    const RocPoint& last = curve.back();
    const bool crosses = (last.bkg_selected < few_background) != (b < few_background);
    if (crosses || std::abs(p.sig_eff - last.sig_eff) >= step ||
        std::abs(p.bkg_eff - last.bkg_eff) >= step) {
      // The vertex before this one keeps the corner where the curve turns.
      if (have_pending) curve.push_back(pending);
      curve.push_back(p);
      have_pending = false;
    } else {
      pending = p;
      have_pending = true;
    }
  });
  if (have_pending) curve.push_back(pending);
  return curve;
}

}  // namespace bdt::summary
