#include "tools/ntpsummary/delong.h"

#include <algorithm>
#include <cmath>

namespace bdt::summary {
namespace {

// Events of the sorted `keys` below `key`, plus half of those equal to it.
double outranked(const std::vector<uint32_t>& keys, uint32_t key) {
  const auto lo = std::lower_bound(keys.begin(), keys.end(), key);
  const auto hi = std::upper_bound(lo, keys.end(), key);
  return static_cast<double>(lo - keys.begin()) + 0.5 * static_cast<double>(hi - lo);
}

// Sample covariance (n - 1 in the denominator); 0 for fewer than two values.
double covariance(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  if (n < 2 || y.size() != n) return 0;
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += (x[i] - mx) * (y[i] - my);
  return sum / static_cast<double>(n - 1);
}

double variance_term(const Placements& a, const Placements& b) {
  return covariance(a.signal, b.signal) / static_cast<double>(a.signal.size()) +
         covariance(a.background, b.background) / static_cast<double>(a.background.size());
}

}  // namespace

Placements placements(const ScanScores& scores) {
  Placements out;
  const auto n_sig = static_cast<double>(scores.signal.size());
  const auto n_bkg = static_cast<double>(scores.background.size());
  out.signal.reserve(scores.signal_in_order.size());
  for (uint32_t key : scores.signal_in_order) {
    out.signal.push_back(outranked(scores.background, key) / n_bkg);
  }
  out.background.reserve(scores.background_in_order.size());
  for (uint32_t key : scores.background_in_order) {
    // Signal events above it, plus half of those tied with it.
    out.background.push_back((n_sig - outranked(scores.signal, key)) / n_sig);
  }
  return out;
}

double delong_variance(const Placements& a) { return variance_term(a, a); }

std::optional<double> Difference::z() const {
  if (!(error > 0)) return std::nullopt;
  return delta / error;
}

Difference paired_difference(double area_a, const Placements& a, double area_b,
                             const Placements& b) {
  const double variance = variance_term(a, a) + variance_term(b, b) - 2 * variance_term(a, b);
  return {area_a - area_b, std::sqrt(std::max(variance, 0.0)), true};
}

Difference unpaired_difference(double area_a, const Placements& a, double area_b,
                               const Placements& b) {
  return {area_a - area_b, std::sqrt(delong_variance(a) + delong_variance(b)), false};
}

}  // namespace bdt::summary
