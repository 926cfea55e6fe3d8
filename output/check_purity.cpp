#include "output/check_purity.h"

#include <cmath>

#include "output/hbook_routines.h"
#include "output/ntuple_ids.h"
#include "output/report_line.h"
#include "state/analysis_state.h"

namespace bdt {

void check_purity(const int32_t& ntree, const float* score) {
  const float factor = alphadat.alpha_sum / static_cast<float>(ntree);
  const float step = 1.0f;
  ReportLine("factor/step = ").real(factor).real(step).print();
  ReportLine("nevt/nsig = ")
      .integer(testinfo.nevt_test)
      .integer(testinfo.nsig_test)
      .integer(testinfo.nbkgd_test)
      .integer(ntree)
      .print();

  const int32_t nsig = testinfo.nsig_test;
  const int32_t nbkgd = testinfo.nbkgd_test;
  const int64_t counted = int64_t{nsig} + nbkgd;  // at most max_events, refused on input otherwise
  const float thresholds = std::trunc((static_cast<float>(ntree) - 0.0f + step) / step);
  float cut = 0.0f;
  for (int64_t j = 0; j < static_cast<int64_t>(thresholds); ++j, cut += step) {
    // The threshold product is compared unrounded: exact in double.
    const double threshold = static_cast<double>(cut) * static_cast<double>(factor);
    float nsel = 0.0f, nsig_sel = 0.0f;
    for (int64_t i = 1; i <= counted; ++i) {
      if (static_cast<double>(score[i - 1]) >= threshold) {
        nsel += 1.0f;
        if (i <= nsig) nsig_sel += 1.0f;
      }
    }
    // Each quotient is the exact value rounded once to single precision;
    // the double intermediates are wide enough for that to hold.
    const float eff = static_cast<float>(double{nsig_sel} * 100.0 / nsig);
    const float purity = static_cast<float>(double{nsig_sel} * 100.0 / double{nsel});
    const float bkgd_frac = static_cast<float>((double{nsel} - double{nsig_sel}) / nbkgd);
    const float ratio = static_cast<float>(double{bkgd_frac} * 10000.0 / double{eff});
    if (eff > 0.0f)
      ReportLine("tree#/eff/purity/err_ratio (%)=").integer(ntree).real(eff).real(purity).real(ratio).print();
    arrdat = {static_cast<float>(ntree), eff, purity, ratio};
    hfn_(&kPerformanceNtuple, &arrdat.ntree);
  }

  if (ntree % 10 != 0) return;
  for (int32_t i = 1; i <= testinfo.nevt_test; ++i) {
    const float* event = inputdat.evt_var[i - 1];
    arrdat3 = {static_cast<float>(ntree), event[49], event[50], event[51], score[i - 1], event[53]};
    hfn_(&kProbabilityNtuple, &arrdat3.ntree);
  }
}

}  // namespace bdt
