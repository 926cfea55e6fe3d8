// The ROC quantities computed the slow, obvious way, as a reference for the
// production code: every signal/background pair compared for the integral,
// every segment of the curve examined for the working points.
#pragma once

#include <optional>
#include <vector>

namespace bdt::summary::test {

// a ranks above b? NaN below everything, NaNs tie, -0 ties with +0.
bool ranks_above(float a, float b);

// P(s > b) + P(s == b) / 2 over all pairs; none without both classes.
std::optional<double> direct_roc_integral(const std::vector<float>& sig,
                                          const std::vector<float>& bkg);

// The largest signal efficiency on the ROC polyline at background
// efficiency x, and the smallest background efficiency at signal efficiency
// y (fractions).
std::optional<double> direct_sig_eff_at_bkg(const std::vector<float>& sig,
                                            const std::vector<float>& bkg, double x);
std::optional<double> direct_bkg_eff_at_sig(const std::vector<float>& sig,
                                            const std::vector<float>& bkg, double y);

}  // namespace bdt::summary::test
