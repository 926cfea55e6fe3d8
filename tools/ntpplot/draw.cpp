#include "tools/ntpplot/draw.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Under LeakSanitizer: fontconfig keeps its font cache, and libltdl the
// PLplot driver it loaded, until the process ends, by design. Nothing of
// ours is allocated through them.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libltdl.so\n";
}
extern "C" __attribute__((used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace bdt::plot {
namespace {

// Figure size in device units (pixels for PNG).
constexpr PLINT page_width = 1500, page_height = 600;
constexpr PLFLT text_scale = 0.68;

// cmap0 entries.
enum Colour : PLINT {
  white = 0,
  black = 1,
  grid = 2,
  note = 3,
  curve0 = 4,    // up to 6 purity curves
  target0 = 10,  // up to 3 efficiency targets
  signal_line = 13,
  background_line = 14,
  signal_fill = 15,
  background_fill = 16,
  colour_count = 17,
};

struct Rgb {
  PLINT r, g, b;
};

// A sequential palette (dark purple through teal to olive), so that the order of the
// tree counts reads off the colours; its lightest end is left out because
// it disappears on white.
constexpr Rgb curve_palette[] = {{68, 1, 84},    {65, 68, 135},  {42, 120, 142},
                                 {34, 168, 132}, {122, 190, 60}, {190, 170, 20}};
// Colour-blind safe hues for the targets and the two classes.
constexpr Rgb target_palette[] = {{0, 114, 178}, {230, 159, 0}, {204, 68, 0}};
constexpr Rgb signal_rgb = {0, 114, 178}, background_rgb = {213, 94, 0};

constexpr const char* target_symbols[] = {"●", "■", "▲"};

void set_palette() {
  plscmap0n(colour_count);
  plscol0(white, 255, 255, 255);
  plscol0(black, 0, 0, 0);
  plscol0(grid, 225, 225, 225);
  plscol0(note, 90, 90, 90);
  for (PLINT i = 0; i < 6; ++i) {
    plscol0(curve0 + i, curve_palette[i].r, curve_palette[i].g, curve_palette[i].b);
  }
  for (PLINT i = 0; i < 3; ++i) {
    plscol0(target0 + i, target_palette[i].r, target_palette[i].g, target_palette[i].b);
  }
  plscol0(signal_line, signal_rgb.r, signal_rgb.g, signal_rgb.b);
  plscol0(background_line, background_rgb.r, background_rgb.g, background_rgb.b);
  plscol0a(signal_fill, signal_rgb.r, signal_rgb.g, signal_rgb.b, 0.22);
  plscol0a(background_fill, background_rgb.r, background_rgb.g, background_rgb.b, 0.22);
}

// Text for PLplot: '#' starts an escape there, and only printable ASCII is
// sure to come out right, so anything else taken from a file is replaced.
std::string plain(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '#') {
      out += "##";
    } else {
      out += (u >= 0x20 && u < 0x7F) ? c : '?';
    }
  }
  return out;
}

// A number as a person writes it: 100, 0.5, 1e+20.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string trees_text(double ntree) { return number(ntree) + (ntree == 1 ? " tree" : " trees"); }

// Panel placement in normalised device coordinates.
struct Box {
  PLFLT x0, x1, y0, y1;
};
constexpr Box panels[] = {
    {0.060, 0.315, 0.17, 0.85}, {0.392, 0.647, 0.17, 0.85}, {0.722, 0.972, 0.17, 0.85}};

// The world window of a panel and the points drawn in it so far, which
// decide where the legend goes.
struct Window {
  PLFLT x0, x1, y0, y1;
  std::vector<std::pair<PLFLT, PLFLT>> drawn;  // in 0..1 of the window

  void note(PLFLT x, PLFLT y) { drawn.emplace_back((x - x0) / (x1 - x0), (y - y0) / (y1 - y0)); }
  // A polyline, sampled finely enough that a legend on a segment sees it.
  void note_line(const std::vector<PLFLT>& x, const std::vector<PLFLT>& y) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      note(x[i], y[i]);
      if (i + 1 == x.size()) break;
      for (int k = 1; k < 16; ++k) {
        const PLFLT t = k / 16.0;
        note(x[i] + t * (x[i + 1] - x[i]), y[i] + t * (y[i + 1] - y[i]));
      }
    }
  }

  // The corner where a legend of `rows` entries hides the fewest drawn
  // points (top right first on a tie).
  PLINT quiet_corner(std::size_t rows) const {
    const PLFLT w = 0.62, h = 0.05 + 0.08 * static_cast<PLFLT>(rows);
    struct Corner {
      PLINT position;
      PLFLT left, bottom;
    };
    const Corner corners[] = {{PL_POSITION_RIGHT | PL_POSITION_TOP, 1 - w, 1 - h},
                              {PL_POSITION_LEFT | PL_POSITION_TOP, 0, 1 - h},
                              {PL_POSITION_RIGHT | PL_POSITION_BOTTOM, 1 - w, 0},
                              {PL_POSITION_LEFT | PL_POSITION_BOTTOM, 0, 0}};
    PLINT best = corners[0].position;
    std::size_t fewest = static_cast<std::size_t>(-1);
    for (const Corner& c : corners) {
      std::size_t covered = 0;
      for (const auto& [u, v] : drawn) {
        covered += u >= c.left - 0.02 && u <= c.left + w + 0.02 && v >= c.bottom - 0.02 &&
                   v <= c.bottom + h + 0.02;
      }
      if (covered < fewest) {
        fewest = covered;
        best = c.position;
      }
    }
    return best;
  }
};

void frame(const Box& box, const Window& w, bool log_y, const std::string& title,
           const char* xlabel, const char* ylabel) {
  plvpor(box.x0, box.x1, box.y0, box.y1);
  plwind(w.x0, w.x1, w.y0, w.y1);
  plwidth(1.0);
  plcol0(grid);
  pllsty(1);
  plbox("g", 0, 0, log_y ? "gl" : "g", 0, 0);
  plcol0(black);
  plschr(0, 1.0);
  plbox("bcnst", 0, 0, log_y ? "bcnstvl" : "bcnstv", 0, 0);
  plschr(0, 1.15);
  plmtex("t", 1.2, 0.5, 0.5, plain(title).c_str());
  plschr(0, 1.05);
  plmtex("b", 2.7, 0.5, 0.5, xlabel);
  plmtex("l", 3.9, 0.5, 0.5, ylabel);
  plschr(0, 1.0);
}

// Text in the middle of the panel; '\n' breaks lines.
void centred_message(const Window& w, const std::string& text) {
  plcol0(note);
  plschr(0, 1.2);
  std::vector<std::string> lines{""};
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  const PLFLT step = (w.y1 - w.y0) * 0.07;
  PLFLT y = (w.y0 + w.y1) / 2 + step * static_cast<PLFLT>(lines.size() - 1) / 2;
  for (const std::string& line : lines) {
    plptex((w.x0 + w.x1) / 2, y, 1, 0, 0.5, plain(line).c_str());
    y -= step;
  }
  plschr(0, 1.0);
  plcol0(black);
}

// A small grey note under the x label; `line` counts from 0 downwards.
void footnote(int line, const std::string& text) {
  plcol0(note);
  plschr(0, 0.85);
  plmtex("b", 5.6 + 1.35 * line, 0.0, 0.0, plain(text).c_str());
  plschr(0, 1.0);
  plcol0(black);
}

struct LegendEntry {
  std::string text;
  PLINT colour;
  const char* symbol = nullptr;  // line only when null
  PLINT fill = -1;               // a colour box behind the line when set
};

void legend(const std::vector<LegendEntry>& entries, const Window& w) {
  if (entries.empty()) return;
  const auto n = static_cast<PLINT>(entries.size());
  std::vector<PLINT> opts, text_colours, colours, styles, symbol_colours, numbers, box_colours,
      box_patterns;
  std::vector<PLFLT> widths, symbol_scales, box_scales, box_widths;
  std::vector<std::string> texts;
  std::vector<const char*> text_ptrs, symbol_ptrs;
  for (const LegendEntry& e : entries) {
    PLINT opt = PL_LEGEND_LINE;
    if (e.fill >= 0) opt |= PL_LEGEND_COLOR_BOX;
    if (e.symbol != nullptr) opt |= PL_LEGEND_SYMBOL;
    opts.push_back(opt);
    text_colours.push_back(black);
    texts.push_back(plain(e.text));
    colours.push_back(e.colour);
    styles.push_back(1);
    widths.push_back(2.5);
    symbol_colours.push_back(e.colour);
    symbol_scales.push_back(1.0);
    numbers.push_back(1);
    symbol_ptrs.push_back(e.symbol != nullptr ? e.symbol : "");
    box_colours.push_back(e.fill >= 0 ? e.fill : white);
    box_patterns.push_back(0);
    box_scales.push_back(0.8);
    box_widths.push_back(1.0);
  }
  for (const std::string& t : texts) text_ptrs.push_back(t.c_str());
  PLFLT width = 0, height = 0;
  plschr(0, 1.0);
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           w.quiet_corner(entries.size()) | PL_POSITION_INSIDE | PL_POSITION_VIEWPORT, 0.03, 0.04,
           0.07, white, grid, 1, n, 1, n, opts.data(), 0.8, 1.0, 1.9, 0.0, text_colours.data(),
           text_ptrs.data(), box_colours.data(), box_patterns.data(), box_scales.data(),
           box_widths.data(), colours.data(), styles.data(), widths.data(), symbol_colours.data(),
           symbol_scales.data(), numbers.data(), symbol_ptrs.data());
}

void purity_panel(const FileSummary& s) {
  const char* title = "Purity against signal efficiency";
  const char* xlabel = "signal efficiency (%)";
  const char* ylabel = "purity (%)";
  // Purity starts at the signal share of the sample and rises towards 100;
  // the axis starts at the decade below the lowest value shown.
  double lowest = 90;
  for (const Curve& c : s.curves) {
    for (const Threshold& t : c.points) {
      if (t.purity >= 0 && t.purity <= 100) lowest = std::min(lowest, t.purity);
    }
  }
  Window w{0, 100, std::floor(lowest / 10) * 10, 101, {}};
  frame(panels[0], w, false, title, xlabel, ylabel);
  if (const auto notice = notices(s).purity) return centred_message(w, *notice);

  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < s.curves.size(); ++i) {
    const Curve& c = s.curves[i];
    const auto colour = static_cast<PLINT>(curve0 + std::min<std::size_t>(i, 5));
    std::vector<PLFLT> x, y;
    for (const Threshold& t : c.points) {
      x.push_back(t.eff);
      y.push_back(t.purity);
    }
    plcol0(colour);
    plwidth(2.5);
    if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    if (x.size() == 1) plstring(1, x.data(), y.data(), "●");
    w.note_line(x, y);
    entries.push_back({trees_text(c.ntree), colour, x.size() == 1 ? "●" : nullptr});
  }
  plwidth(1.0);
  legend(entries, w);
  if (s.curves.size() < s.scan_ntrees.size()) {
    footnote(0, std::to_string(s.curves.size()) + " of " + std::to_string(s.scan_ntrees.size()) +
                    " scans shown");
  }
}

void ratio_panel(const FileSummary& s) {
  const char* title = "Background ratio at fixed signal efficiency";
  const char* xlabel = "number of trees";
  const char* ylabel = "background / signal selection (%)";
  std::vector<double> values;
  for (const auto& per_target : s.ratios) {
    for (const auto& r : per_target) {
      if (r) values.push_back(*r);
    }
  }
  const RatioAxis axis = choose_ratio_axis(values);
  // Headroom above the data keeps the legend clear of it.
  Window w{0,
           1,
           axis.place(axis.lo),
           axis.place(axis.lo) + (axis.place(axis.hi) - axis.place(axis.lo)) * 1.4,
           {}};
  if (!s.scan_ntrees.empty()) {
    const auto [lo, hi] = std::minmax_element(s.scan_ntrees.begin(), s.scan_ntrees.end());
    const double pad = std::max({(*hi - *lo) * 0.05, std::abs(*hi) * 0.05, 0.5});
    w.x0 = *lo - pad;
    w.x1 = *hi + pad;
  }
  frame(panels[1], w, axis.log, title, xlabel, ylabel);
  if (const auto notice = notices(s).ratio) return centred_message(w, *notice);

  std::vector<LegendEntry> entries;
  for (std::size_t t = 0; t < s.ratios.size() && t < 3; ++t) {
    const auto colour = static_cast<PLINT>(target0 + t);
    plcol0(colour);
    plwidth(2.0);
    // Lines join neighbouring scans that both have a value; every value
    // also gets a marker, so a lone one still shows.
    std::vector<PLFLT> x, y, px, py;
    const auto flush = [&] {
      if (x.size() > 1) plline(static_cast<PLINT>(x.size()), x.data(), y.data());
      w.note_line(x, y);
      x.clear();
      y.clear();
    };
    for (std::size_t i = 0; i < s.scan_ntrees.size(); ++i) {
      const auto& r = s.ratios[t][i];
      if (!r) {
        flush();
        continue;
      }
      x.push_back(s.scan_ntrees[i]);
      y.push_back(axis.place(*r));
      px.push_back(x.back());
      py.push_back(y.back());
    }
    flush();
    plschr(0, s.scan_ntrees.size() > 40 ? 0.5 : 0.8);
    if (!px.empty())
      plstring(static_cast<PLINT>(px.size()), px.data(), py.data(), target_symbols[t]);
    plschr(0, 1.0);
    entries.push_back(
        {"at " + number(s.target_effs[t]) + " % signal efficiency", colour, target_symbols[t]});
  }
  plwidth(1.0);
  legend(entries, w);
  int line = 0;
  if (axis.zeros_clipped) footnote(line++, "log scale: a ratio of 0 is drawn on the bottom edge");
  footnote(line, "a point only where a scan's effs bracket the target");
}

void score_panel(const FileSummary& s) {
  const char* xlabel = "boosted score";
  const char* ylabel = "fraction of events per bin";
  if (!s.scores) {
    Window w{0, 1, 0, 1, {}};
    frame(panels[2], w, false, "Boosted score at the last scan", xlabel, ylabel);
    return centred_message(w, notices(s).scores.value_or(""));
  }
  const ScoreDistributions& d = *s.scores;
  const Histogram* histograms[] = {&d.signal, &d.background};
  double top = 0;
  for (const Histogram* h : histograms) {
    for (std::size_t i = 0; i < h->bins(); ++i) top = std::max(top, h->fraction(i));
  }
  Window w{d.signal.lo(), d.signal.hi(), 0, top > 0 ? top * 1.3 : 1.0, {}};
  frame(panels[2], w, false, "Boosted score after " + trees_text(d.ntree), xlabel, ylabel);
  int line = 0;
  footnote(line++, std::to_string(d.signal.bins()) + " bins; each class sums to 1");
  std::string left_out;
  if (d.non_finite > 0) left_out += std::to_string(d.non_finite) + " NaN/inf scores";
  if (d.unlabelled > 0) {
    left_out += (left_out.empty() ? "" : ", ") + std::to_string(d.unlabelled) + " unlabelled";
  }
  if (!left_out.empty()) footnote(line, "left out: " + left_out);
  if (const auto notice = notices(s).scores) return centred_message(w, *notice);

  const PLINT lines[] = {signal_line, background_line}, fills[] = {signal_fill, background_fill};
  const char* names[] = {"signal", "background"};
  std::vector<LegendEntry> entries;
  for (int k = 0; k < 2; ++k) {
    const Histogram& h = *histograms[k];
    if (h.entries() == 0) {
      entries.push_back({std::string(names[k]) + ": no events", lines[k], nullptr, fills[k]});
      continue;
    }
    // The outline as steps, and the same shape filled translucently.
    std::vector<PLFLT> x{h.edge(0)}, y{0};
    for (std::size_t i = 0; i < h.bins(); ++i) {
      x.push_back(h.edge(i));
      y.push_back(h.fraction(i));
      x.push_back(h.edge(i + 1));
      y.push_back(h.fraction(i));
      for (int j = 0; j < 8; ++j) w.note((h.edge(i) + h.edge(i + 1)) / 2, h.fraction(i) * j / 8.0);
    }
    x.push_back(h.edge(h.bins()));
    y.push_back(0);
    plcol0(fills[k]);
    plfill(static_cast<PLINT>(x.size()), x.data(), y.data());
    plcol0(lines[k]);
    plwidth(2.5);
    plline(static_cast<PLINT>(x.size()), x.data(), y.data());
    plwidth(1.0);
    w.note_line(x, y);
    entries.push_back({std::string(names[k]) + " (" + std::to_string(h.entries()) + " events)",
                       lines[k], nullptr, fills[k]});
  }
  legend(entries, w);
}

void heading(const FileSummary& s, const std::string& source) {
  plvpor(0, 1, 0.9, 1);
  plwind(0, 1, 0, 1);
  std::string text = "bdteval performance: " + source;
  if (!s.scan_ntrees.empty()) {
    text += "  (" + std::to_string(s.scan_ntrees.size()) +
            (s.scan_ntrees.size() == 1 ? " scan" : " scans");
    text += ", last after " + trees_text(s.scan_ntrees.back()) + ")";
  }
  plcol0(black);
  plschr(0, 1.45);
  plptex(0.5, 0.45, 1, 0, 0.5, plain(text).c_str());
  plschr(0, 1.0);
}

int on_plplot_exit(const char* message) {
  std::fprintf(stderr, "ntpplot: plotting failed: %s\n", message);
  return 1;
}

}  // namespace

bool has_device(const std::string& device) {
  // PLplot fills arrays of the caller's size and ends the list with a null.
  constexpr int capacity = 256;
  std::vector<const char*> menu_storage(capacity, nullptr), name_storage(capacity, nullptr);
  const char** menus = menu_storage.data();
  const char** names = name_storage.data();
  int count = capacity;
  plgDevs(&menus, &names, &count);
  for (int i = 0; i < count; ++i) {
    if (names[i] != nullptr && device == names[i]) return true;
  }
  return false;
}

void draw_figure(const FileSummary& summary, const std::string& source, const std::string& device,
                 const std::string& path) {
  plsexit(on_plplot_exit);
  plsdev(device.c_str());
  plsfnam(path.c_str());
  plspage(0, 0, page_width, page_height, 0, 0);
  plscolbg(255, 255, 255);
  plsfont(PL_FCI_SANS, PL_FCI_UPRIGHT, PL_FCI_MEDIUM);
  plinit();
  // Text sizes below are relative to a base chosen for this page size.
  PLFLT default_height = 0, height = 0;
  plgchr(&default_height, &height);
  plschr(default_height * text_scale, 1.0);
  set_palette();
  pladv(0);
  heading(summary, source);
  purity_panel(summary);
  ratio_panel(summary);
  score_panel(summary);
  plend();
}

}  // namespace bdt::plot
