// The uncertainty of a ROC integral and of the difference of two, after
// DeLong, DeLong and Clarke-Pearson (1988). Each event gets a placement
// value: a signal event the share of background events it outranks, a
// background event the share of signal events that outrank it (a tie
// counting one half). Both classes' placements average to the ROC integral;
// their variances give its variance, and their covariances between two scans
// of the same events give the variance of the difference. Scans of one
// ensemble on one sample are strongly correlated, so the paired error of a
// difference is far smaller than the two errors added in quadrature.
#pragma once

#include <optional>
#include <vector>

#include "tools/ntpsummary/scan_analysis.h"

namespace bdt::summary {

// Placement values in row order (as ScanScores' *_in_order keys).
struct Placements {
  std::vector<double> signal, background;
};

// For sorted scores with both classes.
Placements placements(const ScanScores& scores);

// Var(A) of one scan's ROC integral.
double delong_variance(const Placements& a);

// a's ROC integral minus b's, with its standard error.
struct Difference {
  double delta = 0, error = 0;
  bool paired = false;  // the same events in both: the covariance is used
  // delta / error; none when the error is 0.
  std::optional<double> z() const;
};

// Paired: a and b are scans of the same events, row for row (same counts).
Difference paired_difference(double area_a, const Placements& a, double area_b,
                             const Placements& b);
// Unpaired: independent samples.
Difference unpaired_difference(double area_a, const Placements& a, double area_b,
                               const Placements& b);

}  // namespace bdt::summary
