// What a figure's SVG says about its legends: every legend box (PLplot
// draws it as a white filled rectangle with a light grey frame), and any
// point of what was drawn before it in the document (data, tick labels,
// other text) that lies inside it, which a reader could not see.
#pragma once

#include <string>
#include <vector>

namespace bdt::plot::test {

struct SvgBox {
  double x0, y0, x1, y1;  // page coordinates, y downwards
};

struct LegendReport {
  std::vector<SvgBox> legends;
  std::vector<std::string> covered;  // "x,y under legend N", one per point
};

LegendReport check_legends(const std::string& svg);

}  // namespace bdt::plot::test
