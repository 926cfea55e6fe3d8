// One scan's scores made from two lists, signal and background, sorted as
// ntpsummary sorts them before it analyses a scan.
#pragma once

#include <vector>

#include "tools/ntpsummary/scan_analysis.h"

namespace bdt::summary::test {

inline ScanScores scores_of(const std::vector<float>& sig, const std::vector<float>& bkg) {
  ScanScores s;
  for (float x : sig) s.add(x, 1.0f);
  for (float x : bkg) s.add(x, -1.0f);
  s.sort();
  return s;
}

}  // namespace bdt::summary::test
