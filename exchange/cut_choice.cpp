#include "exchange/cut_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exchange/field_text.h"
#include "exchange/model_fields.h"

namespace bdt::exchange {

std::optional<float> cut_deciding_like(double threshold) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  if (std::isnan(threshold)) return std::nullopt;
  // The largest float f with f <= threshold: every float up to it goes to
  // the first side, every float above it to the other.
  float f = static_cast<float>(threshold);
  if (double{f} > threshold) f = std::nextafter(f, -kInf);
  if (f == kInf) return std::nullopt;  // +inf itself goes first, which `<` cannot say
  return std::nextafter(f, kInf);
}

std::optional<CutChoice> choose_cut(double threshold, std::span<const float> sorted_values,
                                    bool values_given) {
  const auto exact = cut_deciding_like(threshold);
  if (!exact) return std::nullopt;
  if (exact_text(*exact, kCutField)) return CutChoice{*exact, CutExactness::every_input};
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float lo = -kInf;  // just above the largest value that goes first
  float hi = kInf;   // the smallest value that goes second
  const auto second = std::upper_bound(sorted_values.begin(), sorted_values.end(), threshold,
                                       [](double t, float x) { return t < double{x}; });
  if (second != sorted_values.begin()) lo = std::nextafter(*(second - 1), kInf);
  if (second != sorted_values.end()) hi = *second;
  const auto cut = nearest_spellable(*exact, lo, hi, kCutField);
  if (!cut) return std::nullopt;
  return CutChoice{*cut, values_given ? CutExactness::training_events : CutExactness::nearest};
}

}  // namespace bdt::exchange
