#include "tools/gen/exact_math.h"

#include <cmath>

namespace bdt::gen {

double natural_log(double x) {
  // x = m * 2^e with m in [0.5, 1) (frexp is exact); then
  // ln m = 2 atanh(z), z = (m - 1) / (m + 1), |z| <= 1/3.
  int e = 0;
  const double m = std::frexp(x, &e);
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double term = z;
  double sum = 0.0;
  for (int k = 1; k < 60; k += 2) {
    sum += term / k;
    term *= z2;
  }
  constexpr double ln2 = 0.693147180559945309417232121458176568;
  return e * ln2 + 2.0 * sum;
}

}  // namespace bdt::gen
