// The importance ranking of a model's variables as a figure: one bar per
// variable its reachable splits test, longest first, the bar the
// weight-weighted split count and its label the plain count.
#pragma once

#include <cstdio>
#include <string>

#include "tools/bdtmodel/model_summary.h"

namespace bdt::modelview {

// Draws through the PLplot device `device` ("pngcairo", "svgcairo") into
// `out`, which PLplot closes (tools/ntpplot/figure_bytes.h).
void draw_importance(const ModelSummary& summary, const std::string& source,
                     const std::string& device, std::FILE* out);

}  // namespace bdt::modelview
