#include "output/check_purity.h"

#include <algorithm>
#include <cmath>

#include "hbook_api/hbook_routines.h"
#include "output/ntuple_rows.h"
#include "output/report_line.h"
#include "output/selection_counts.h"
#include "state/analysis_state.h"

namespace bdt {
namespace {

// Selection counts of one call: per threshold on the scan's own ladder,
// or the sorted scores to search otherwise.
int32_t signal_on_ladder[kMaxLadder];
int32_t background_on_ladder[kMaxLadder];
SortedScores signal_scores;
SortedScores background_scores;

// Lines A and B, then line C and an ntuple-10 row per threshold.
void scan_thresholds(const int32_t& ntree, const float* score) {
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
  // Events 1..nsig count as signal, the rest up to nsig + nbkgd as
  // background (at most kMaxEvents, refused on input otherwise).
  const auto counted =
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{nsig} + nbkgd, 0, kMaxEvents));
  const int32_t signal_end = std::clamp(nsig, 0, counted);
  const float thresholds = std::trunc((static_cast<float>(ntree) - 0.0f + step) / step);
  const auto threshold_count = static_cast<int64_t>(thresholds);
  // On the ladder cut is exactly j, so the threshold below is j x factor.
  const bool ladder = fits_ladder(threshold_count, factor);
  if (ladder) {
    const auto t = static_cast<int32_t>(threshold_count);
    count_on_ladder(score, signal_end, t, factor, signal_on_ladder);
    count_on_ladder(score + signal_end, counted - signal_end, t, factor, background_on_ladder);
  } else if (threshold_count >= 1) {
    sort_scores(score, signal_end, signal_scores);
    sort_scores(score + signal_end, counted - signal_end, background_scores);
  }
  float cut = 0.0f;
  for (int64_t j = 0; j < threshold_count; ++j, cut += step) {
    // The threshold product is compared unrounded: exact in double.
    const double threshold = static_cast<double>(cut) * static_cast<double>(factor);
    const int32_t signal_selected =
        ladder ? signal_on_ladder[j] : count_at_least(signal_scores, threshold);
    const int32_t selected =
        signal_selected +
        (ladder ? background_on_ladder[j] : count_at_least(background_scores, threshold));
    // Whole counts below 2^24: exactly what adding 1.0 per event gives.
    const auto nsel = static_cast<float>(selected);
    const auto nsig_sel = static_cast<float>(signal_selected);
    // Each quotient is the exact value rounded once to single precision;
    // the double intermediates are wide enough for that to hold.
    const float eff = static_cast<float>(double{nsig_sel} * 100.0 / nsig);
    const float purity = static_cast<float>(double{nsig_sel} * 100.0 / double{nsel});
    const float bkgd_frac = static_cast<float>((double{nsel} - double{nsig_sel}) / nbkgd);
    const float ratio = static_cast<float>(double{bkgd_frac} * 10000.0 / double{eff});
    if (eff > 0.0f)
      ReportLine("tree#/eff/purity/err_ratio (%)=")
          .integer(ntree)
          .real(eff)
          .real(purity)
          .real(ratio)
          .print();
    arrdat = {static_cast<float>(ntree), eff, purity, ratio};
    hfn_(&format::kPerformanceNtuple.id, &arrdat.ntree);
  }
}

}  // namespace

void copy_event_tails(EventTail* tails) {
  for (int32_t i = 0; i < testinfo.nevt_test; ++i) {
    const float* event = inputdat.evt_var[i];
    tails[i] = {event[49], event[50], event[51], event[53]};
  }
}

void check_purity(const int32_t& ntree, const float* score, const EventTail* tails) {
  scan_thresholds(ntree, score);
  for (int32_t i = 1; i <= testinfo.nevt_test; ++i) {
    const EventTail& tail = tails[i - 1];
    arrdat3 = {static_cast<float>(ntree),
               tail.energy,
               tail.radius,
               tail.rtowall,
               score[i - 1],
               tail.signal};
    hfn_(&format::kProbabilityNtuple.id, &arrdat3.ntree);
  }
}

}  // namespace bdt
