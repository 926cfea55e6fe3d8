#include "tools/ntpsummary/delong.h"

#include <algorithm>
#include <cmath>

#include "tools/ntpsummary/sort_keys.h"

namespace bdt::summary {
namespace {

// For each of `keys` (in row order), the events of the sorted `other` below
// it plus half of those equal to it, divided by other.size(): one merge of
// the two sorted sequences, the values put back in row order.
std::vector<double> outranked_shares(const std::vector<uint32_t>& keys,
                                     const std::vector<uint32_t>& other) {
  std::vector<double> out(keys.size());
  const auto total = static_cast<double>(other.size());
  std::size_t below = 0, at_or_below = 0;
  for (uint32_t row : sorted_order(keys)) {
    const uint32_t key = keys[row];
    while (below < other.size() && other[below] < key) ++below;
    if (at_or_below < below) at_or_below = below;
    while (at_or_below < other.size() && other[at_or_below] <= key) ++at_or_below;
    out[row] =
        (static_cast<double>(below) + 0.5 * static_cast<double>(at_or_below - below)) / total;
  }
  return out;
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
  out.signal = outranked_shares(scores.signal_in_order, scores.background);
  // A background event's share of signal events above it (ties half) is
  // 1 minus its share of signal events it outranks.
  out.background = outranked_shares(scores.background_in_order, scores.signal);
  for (double& v : out.background) v = 1 - v;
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
