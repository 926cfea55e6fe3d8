// Drawing the ntpplot figures with PLplot: a thin layer over FileSummary,
// which has already done every reduction.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/ntpplot/file_summary.h"

namespace bdt::plot {

// The figure of one run, a 2 x 3 grid: purity, ROC curves and ROC integral
// against trees above; background ratio, score distributions and the
// summary in words below. Drawn on `device` into `out`, which PLplot
// closes. `source` names the input in the figure's heading.
void draw_figure(const FileSummary& summary, const std::string& source, const std::string& device,
                 std::FILE* out);

struct LabelledRun {
  std::string label;
  const FileSummary* summary;
};

// Several runs on one figure, a 2 x 2 grid, one colour per run (at most
// kMaxRuns): the ROC curve at each run's last scan, the ROC integral against
// trees, the background ratio at fixed signal efficiencies, and the
// comparison in words.
void draw_comparison(const std::vector<LabelledRun>& runs, const std::string& device,
                     std::FILE* out);

}  // namespace bdt::plot
