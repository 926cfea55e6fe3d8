#include "driver/run_driver.h"

#include <cstdint>

#include "hbook_api/hbook_routines.h"
#include "input/readers.h"
#include "output/plot.h"
#include "output/report_line.h"
#include "scoring/score_set.h"
#include "state/analysis_state.h"
#include "state/clear.h"

namespace bdt {

void print_header_report(int k) {
  const int s = k - 1;
  if (headinfo.boost_mode[s] == -1.0f)
    ReportLine("epsilon boost= ").real(headinfo.eps_boost[s]).print();
  else
    ReportLine("adaboost = ").real(headinfo.ada_boost[s]).print();
  ReportLine("tree/leaf # = ").integer(headinfo.tree_num[s]).integer(headinfo.leaf_num[s]).print();
  ReportLine("nevt_test = ").integer(testinfo.nevt_test).print();
  ReportLine line("purity_cut = ");
  for (float cut : headinfo.purity_cut) line.real(cut);
  line.print();
}

int run_driver() {
  // The event block is cleared by readin_dat, right before it fills it.
  clear_words(treeinfo.purity_lt, kMaxSets * kMaxTrees * kMaxNodes);
  clear_words(treeinfo.purity_ge, kMaxSets * kMaxTrees * kMaxNodes);
  clear_words(treeinfo.next_ge, kMaxSets * kMaxTrees * kMaxNodes);
  clear_words(treeinfo.next_lt, kMaxSets * kMaxTrees * kMaxNodes);
  clear_words(treeinfo.cut_var, kMaxSets * kMaxTrees * kMaxNodes);
  clear_words(treeinfo.cut_value, kMaxSets * kMaxTrees * kMaxNodes);
  clear_block(alphadat.alpha);  // alpha_sum is reset once the model is read

  const int32_t store_words = kPawcWords;
  hlimit_(&store_words);
  readin_dat();

  const int32_t k = 1;  // the state holds four tree sets; a run scores set 1
  readin_treeindex(k);
  alphadat.alpha_sum = 0.0f;
  print_header_report(k);

  // Both inputs are read: a run that fails on them has touched no file,
  // and every row the run will write is known before the file is opened.
  plan_ntuple_file(headinfo.tree_num[k - 1], testinfo.nevt_test);
  plot(PlotMode::open_and_book);
  score_set(k);

  plot(PlotMode::write_and_close);
  return ntuple_file_failed() ? kNtupleFileFailureStatus : 0;
}

}  // namespace bdt
