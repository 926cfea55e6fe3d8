/*
 * Finds drawn points hidden by white boxes in an SVG. check_legends picks out path and glyph
 * elements by regular expression and keeps them in document order, with path_points turning path
 * data into page coordinates. Order matters because SVG paints later elements over earlier ones: a
 * box is compared just with the items before it.
 */
#include "tests/ntpplot/svg_legends.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <utility>

namespace bdt::plot::test {
namespace {

using Point = std::pair<double, double>;

// The numbers of a path's d attribute in pairs, through its transform.
std::vector<Point> path_points(const std::string& d, const std::string& transform) {
  // Starts as the identity, so a path without a transform keeps its coordinates.
  double m[6] = {1, 0, 0, 1, 0, 0};
  static const std::regex matrix(R"(matrix\(([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^)]+)\))");
  std::smatch t;
  if (std::regex_search(transform, t, matrix)) {
    for (std::size_t i = 0; i < 6; ++i) m[i] = std::strtod(t[i + 1].str().c_str(), nullptr);
  }
  std::vector<double> numbers;
  const char* p = d.c_str();
  while (*p != '\0') {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // No number starts here, so one character is skipped: "M 10 10 L 50 50" yields 10, 10, 50, 50.
    if (end == p) {
      ++p;
    } else {
      numbers.push_back(v);
      p = end;
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
    const double x = numbers[i], y = numbers[i + 1];
    out.emplace_back(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
  }
  return out;
}

SvgBox bounds(const std::vector<Point>& points) {
  // The limits start inverted, so an empty list gives a box that contains no point.
  SvgBox b{1e300, 1e300, -1e300, -1e300};
  for (const auto& [x, y] : points) {
    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  }
  return b;
}

}  // namespace

LegendReport check_legends(const std::string& svg) {
  // Glyph outlines live in <defs>; only what is drawn counts.
  const std::size_t body = svg.find("</defs>");
  const std::string drawn = body == std::string::npos ? svg : svg.substr(body);
  // Groups 1 to 3 are a path's style, data and optional transform; 4 and 5 are a glyph's position.
  // The attributes must come in this order.
  static const std::regex element(
      R"re(<path style="([^"]*)" d="([^"]*)"(?: transform="([^"]*)")?|<use xlink:href="[^"]*" x="([^"]+)" y="([^"]+)")re");
  struct Item {
    std::vector<Point> points;
    bool legend_box = false;
  };
  std::vector<Item> items;
  for (auto it = std::sregex_iterator(drawn.begin(), drawn.end(), element);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& e = *it;
    // A glyph counts as one point, its origin, not its outline.
    if (e[4].matched) {
      items.push_back(
          {{{std::strtod(e[4].str().c_str(), nullptr), std::strtod(e[5].str().c_str(), nullptr)}},
           false});
      continue;
    }
    const std::string style = e[1].str();
    const bool white_fill = style.find("fill:rgb(100%,100%,100%)") != std::string::npos;
    const bool grid =
        style.find("stroke:rgb(88.235294%,88.235294%,88.235294%)") != std::string::npos;
    Item item{path_points(e[2].str(), e[3].str()), white_fill};
    // Grid lines may run under a legend; a white box is a legend's ground.
    if (grid && !white_fill) continue;
    items.push_back(std::move(item));
  }
  LegendReport report;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].legend_box) continue;
    const SvgBox box = bounds(items[i].points);
    report.legends.push_back(box);
    for (std::size_t j = 0; j < i; ++j) {
      if (items[j].legend_box) continue;
      for (const auto& [x, y] : items[j].points) {
        // The half-unit margin keeps points on or near the box's edge from counting as covered.
        if (x > box.x0 + 0.5 && x < box.x1 - 0.5 && y > box.y0 + 0.5 && y < box.y1 - 0.5) {
          report.covered.push_back(std::to_string(x) + "," + std::to_string(y) + " under legend " +
                                   std::to_string(report.legends.size()));
        }
      }
    }
  }
  return report;
}

}  // namespace bdt::plot::test
