// Which NaN a sum of two NaNs holds. x86 returns the first operand's NaN,
// so the answer hangs on the operand order the compiler happens to pick,
// and a NaN reaches the ntuple with its sign and payload. The program's
// release builds put the product first when a score grows by vote x alpha,
// and alpha first when alpha_sum grows by it; this spells that out.
#pragma once

#include <cmath>

namespace bdt {

inline float first_nan_sum(float first, float second) {
  return std::isnan(first) ? first : first + second;
}

}  // namespace bdt
