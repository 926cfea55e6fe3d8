/*
 * Pair counting and curve building share one ordering, ranks_above, so ties and NaN are treated
 * alike in both. The working-point functions rebuild the polyline from unsorted scores, then keep
 * the best value over the segments that contain the requested efficiency. An empty class returns
 * nullopt before its size can become a divisor.
 */
#include "tests/ntpsummary/direct_roc.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bdt::summary::test {
namespace {

// The vertices of the ROC polyline, (bkg eff, sig eff), from (0, 0) through
// the cut at every distinct score, highest first.
std::vector<std::pair<double, double>> vertices(const std::vector<float>& sig,
                                                const std::vector<float>& bkg) {
  std::vector<float> cuts(sig);
  cuts.insert(cuts.end(), bkg.begin(), bkg.end());
  // A plain > is no strict weak ordering once NaN is present, which std::sort requires.
  std::sort(cuts.begin(), cuts.end(), ranks_above);
  std::vector<std::pair<double, double>> out = {{0, 0}};
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    if (i > 0 && !ranks_above(cuts[i - 1], cuts[i])) continue;  // same score
    const auto kept = [&](const std::vector<float>& v) {
      // Scores tied with the cut are kept, so the lowest cut keeps everything and the curve ends
      // at (1, 1).
      const auto n =
          std::count_if(v.begin(), v.end(), [&](float s) { return !ranks_above(cuts[i], s); });
      return static_cast<double>(n) / static_cast<double>(v.size());
    };
    out.emplace_back(kept(bkg), kept(sig));
  }
  return out;
}

}  // namespace

bool ranks_above(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

std::optional<double> direct_roc_integral(const std::vector<float>& sig,
                                          const std::vector<float>& bkg) {
  if (sig.empty() || bkg.empty()) return std::nullopt;
  double wins = 0;
  for (float s : sig) {
    for (float b : bkg) {
      if (ranks_above(s, b)) {
        wins += 1;
      } else if (!ranks_above(b, s)) {
        // Signal {0.9, 0.5, 0.5} against background {0.5, 0.1} gives 5 wins of 6.
        wins += 0.5;
      }
    }
  }
  return wins / (static_cast<double>(sig.size()) * static_cast<double>(bkg.size()));
}

std::optional<double> direct_sig_eff_at_bkg(const std::vector<float>& sig,
                                            const std::vector<float>& bkg, double x) {
  if (sig.empty() || bkg.empty()) return std::nullopt;
  const auto v = vertices(sig, bkg);
  std::optional<double> best;
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    const auto [b0, s0] = v[i];
    const auto [b1, s1] = v[i + 1];
    // Both ends are inclusive, so a vertex is tried in both adjoining segments; x outside [0, 1]
    // matches none and yields nullopt.
    if (x < b0 || x > b1) continue;
    // A vertical segment would divide by zero, so its upper end is taken.
    const double s = b1 == b0 ? std::max(s0, s1) : s0 + (x - b0) / (b1 - b0) * (s1 - s0);
    best = best ? std::max(*best, s) : s;
  }
  return best;
}

std::optional<double> direct_bkg_eff_at_sig(const std::vector<float>& sig,
                                            const std::vector<float>& bkg, double y) {
  if (sig.empty() || bkg.empty()) return std::nullopt;
  const auto v = vertices(sig, bkg);
  std::optional<double> best;
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    const auto [b0, s0] = v[i];
    const auto [b1, s1] = v[i + 1];
    if (y < s0 || y > s1) continue;
    // From (0, 1/3) to (1/2, 1), y = 0.5 gives 0.25 * 0.5 = 0.125.
    const double b = s1 == s0 ? std::min(b0, b1) : b0 + (y - s0) / (s1 - s0) * (b1 - b0);
    best = best ? std::min(*best, b) : b;
  }
  return best;
}

}  // namespace bdt::summary::test
