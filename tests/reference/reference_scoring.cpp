/*
 * Scores a tree set the plain way and measures how well the scores separate signal from
 * background. reference_score_set sends the events through one tree at a time, turns the purity at
 * the end of a walk into a vote in tree_index, and adds the weighted votes into tree_combined,
 * which it hands to the scan. reference_check_purity scales its thresholds by alpha_sum, so the
 * weights must be summed first. alpha_sum is not cleared here: it carries on from the caller's
 * value.
 */
#include "tests/reference/reference_scoring.h"

#include <cmath>

#include "format/ntuple_schema.h"
#include "hbook_api/hbook_routines.h"
#include "output/report_line.h"
#include "scoring/nan_order.h"
#include "state/analysis_state.h"
#include "state/clear.h"

namespace bdt::test {

float reference_walk_tree(int32_t k, int32_t t, int32_t i) {
  const float* event = inputdat.evt_var[i - 1];
  const int s = k - 1, tree = t - 1;
  int32_t n = 1;
  float p;
  // The test comes after the step, so the root is taken as a split and p is set before the return.
  do {
    const float x = event[treeinfo.cut_var[s][tree][n - 1] - 1];
    const float c = treeinfo.cut_value[s][tree][n - 1];
    if (x < c) {
      p = treeinfo.purity_lt[s][tree][n - 1];
      n = treeinfo.next_lt[s][tree][n - 1];
    } else {
      p = treeinfo.purity_ge[s][tree][n - 1];
      n = treeinfo.next_ge[s][tree][n - 1];
    }
  } while (treeinfo.next_lt[s][tree][n - 1] != 0);
  return p;
}

void reference_score_set(const int32_t& k, CutScan scan) {
  const int s = k - 1;
  clear_block(tree_combined);
  const int32_t tree_num = headinfo.tree_num[s];
  const int32_t nevt = testinfo.nevt_test;
  const float purity_cut = headinfo.purity_cut[s];
  for (int32_t t = 1; t <= tree_num; ++t) {
    clear_block(tree_index);
    for (int32_t i = 1; i <= nevt; ++i)
      tree_index[s][i - 1] = reference_walk_tree(k, t, i) > purity_cut ? 1 : -1;
    const float alpha = alphadat.alpha[s][t - 1];
    // tree_combined(i) += vote x alpha, with the NaN of a release build.
    for (int32_t i = 1; i <= nevt; ++i) {
      const float product = static_cast<float>(tree_index[s][i - 1]) * alpha;
      tree_combined[i - 1] = first_nan_sum(product, tree_combined[i - 1]);
    }
    alphadat.alpha_sum = first_nan_sum(alpha, alphadat.alpha_sum);
    // With 25 trees the scan runs after trees 10 and 20; the last five show only in the final
    // state.
    if (t % 10 == 0) scan(t, tree_combined);
  }
}

void reference_check_purity(const int32_t& ntree, const float* score) {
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
  const int64_t counted = int64_t{nsig} + nbkgd;
  // Ten trees give trunc((10 - 0 + 1) / 1) = 11 thresholds, cut 0 to 10, the last one about
  // alpha_sum itself.
  const float thresholds = std::trunc((static_cast<float>(ntree) - 0.0f + step) / step);
  float cut = 0.0f;
  for (int64_t j = 0; j < static_cast<int64_t>(thresholds); ++j, cut += step) {
    const double threshold = static_cast<double>(cut) * static_cast<double>(factor);
    float nsel = 0.0f, nsig_sel = 0.0f;
    for (int64_t i = 1; i <= counted; ++i) {
      // A NaN score fails this test and is not selected.
      if (static_cast<double>(score[i - 1]) >= threshold) {
        nsel += 1.0f;
        if (i <= nsig) nsig_sel += 1.0f;
      }
    }
    // With nsig and nbkgd 100, and 90 selected of which 80 are signal: eff 80, bkgd_frac 0.1,
    // ratio 12.5.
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
    // The row is filled even when eff is 0 and nothing is printed, so a threshold that selects
    // nothing stores a NaN purity.
    arrdat = {static_cast<float>(ntree), eff, purity, ratio};
    hfn_(&format::kPerformanceNtuple.id, &arrdat.ntree);
  }

  for (int32_t i = 1; i <= testinfo.nevt_test; ++i) {
    const float* event = inputdat.evt_var[i - 1];
    arrdat3 = {static_cast<float>(ntree), event[49], event[50], event[51], score[i - 1], event[53]};
    hfn_(&format::kProbabilityNtuple.id, &arrdat3.ntree);
  }
}

}  // namespace bdt::test
