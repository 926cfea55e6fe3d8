// Drawing the ntpplot figure with PLplot: a thin layer over FileSummary,
// which has already done every reduction.
#pragma once

#include <string>

#include "tools/ntpplot/file_summary.h"

namespace bdt::plot {

// True when this PLplot has the named output device (e.g. "pngcairo").
bool has_device(const std::string& device);

// Draws the figure on `device` into `path`, which must be writable (PLplot
// cannot report a failed open to its caller). `source` names the input in
// the figure's heading.
void draw_figure(const FileSummary& summary, const std::string& source, const std::string& device,
                 const std::string& path);

}  // namespace bdt::plot
