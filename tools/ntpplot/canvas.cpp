#include "tools/ntpplot/canvas.h"

#include <algorithm>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// Under LeakSanitizer: fontconfig keeps its font cache, and libltdl the
// PLplot driver it loaded, until the process ends, by design. Nothing of
// ours is allocated through them. Here, with the drawing primitives, so
// that every program that draws (ntpplot, bdtmodel --plot) has it.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libltdl.so\n";
}
extern "C" __attribute__((used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace bdt::plot {
namespace {

struct Rgb {
  PLINT r, g, b;
};

// A sequential palette (dark purple through teal to olive), so that the order of the
// tree counts reads off the colours; its lightest end is left out because
// it disappears on white.
constexpr Rgb kCurvePalette[] = {{68, 1, 84},    {65, 68, 135},  {42, 120, 142},
                                 {34, 168, 132}, {122, 190, 60}, {190, 170, 20}};
// Colour-blind safe hues for the targets, the two classes and the runs.
constexpr Rgb kTargetPalette[] = {{0, 114, 178}, {230, 159, 0}, {204, 68, 0}};
constexpr Rgb kSignalRgb = {0, 114, 178}, kBackgroundRgb = {213, 94, 0};
constexpr Rgb kRunPalette[kMaxRuns] = {{0, 114, 178},   {213, 94, 0},   {0, 158, 115},
                                       {204, 121, 167}, {230, 159, 0},  {86, 180, 233},
                                       {0, 0, 0},       {150, 150, 150}};

void set(PLINT index, const Rgb& c) { plscol0(index, c.r, c.g, c.b); }

int on_plplot_exit(const char* message) {
  std::fprintf(stderr, "ntpplot: plotting failed: %s\n", message);
  return 1;
}

}  // namespace

bool has_device(const std::string& device) {
  // PLplot fills arrays of the caller's size and ends the list with a null.
  constexpr int kCapacity = 256;
  std::vector<const char*> menu_storage(kCapacity, nullptr), name_storage(kCapacity, nullptr);
  const char** menus = menu_storage.data();
  const char** names = name_storage.data();
  int count = kCapacity;
  plgDevs(&menus, &names, &count);
  for (int i = 0; i < count; ++i) {
    if (names[i] != nullptr && device == names[i]) return true;
  }
  return false;
}

void open_page(const std::string& device, std::FILE* out, PLINT width, PLINT height,
               PLFLT text_scale) {
  plsexit(on_plplot_exit);
  plsdev(device.c_str());
  plsfile(out);
  plspage(0, 0, width, height, 0, 0);
  plscolbg(255, 255, 255);
  plsfont(PL_FCI_SANS, PL_FCI_UPRIGHT, PL_FCI_MEDIUM);
  plinit();
  // Text sizes are relative to a base chosen for the page size.
  PLFLT default_height = 0, height_now = 0;
  plgchr(&default_height, &height_now);
  plschr(default_height * text_scale, 1.0);
  set_palette();
  pladv(0);
}

void set_palette() {
  plscmap0n(kColourCount);
  plscol0(kWhite, 255, 255, 255);
  plscol0(kBlack, 0, 0, 0);
  plscol0(kGrid, 225, 225, 225);
  plscol0(kNote, 90, 90, 90);
  for (PLINT i = 0; i < 6; ++i) set(kCurve0 + i, kCurvePalette[i]);
  for (PLINT i = 0; i < 3; ++i) set(kTarget0 + i, kTargetPalette[i]);
  for (PLINT i = 0; i < kMaxRuns; ++i) set(kRun0 + i, kRunPalette[i]);
  set(kSignalLine, kSignalRgb);
  set(kBackgroundLine, kBackgroundRgb);
  plscol0a(kSignalFill, kSignalRgb.r, kSignalRgb.g, kSignalRgb.b, 0.22);
  plscol0a(kBackgroundFill, kBackgroundRgb.r, kBackgroundRgb.g, kBackgroundRgb.b, 0.22);
}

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

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string trees_text(double ntree) { return number(ntree) + (ntree == 1 ? " tree" : " trees"); }

void frame(const Box& box, const Window& w, bool log_y, const std::string& title,
           const char* xlabel, const char* ylabel) {
  plvpor(box.x0, box.x1, box.y0, box.y1);
  plwind(w.x0, w.x1, w.y0, w.y1);
  plwidth(1.0);
  plcol0(kGrid);
  pllsty(1);
  plbox("g", 0, 0, log_y ? "gl" : "g", 0, 0);
  plcol0(kBlack);
  plschr(0, 1.0);
  plbox("bcnst", 0, 0, log_y ? "bcnstvl" : "bcnstv", 0, 0);
  plschr(0, 1.15);
  plmtex("t", 1.2, 0.5, 0.5, plain(title).c_str());
  plschr(0, 1.05);
  plmtex("b", 2.7, 0.5, 0.5, xlabel);
  plmtex("l", 4.4, 0.5, 0.5, ylabel);
  plschr(0, 1.0);
}

void centred_message(const Window& w, const std::string& text) {
  plcol0(kNote);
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
  plcol0(kBlack);
}

void footnote(int line, const std::string& text) {
  plcol0(kNote);
  plschr(0, 0.85);
  plmtex("b", 5.6 + 1.35 * line, 0.0, 0.0, plain(text).c_str());
  plschr(0, 1.0);
  plcol0(kBlack);
}

namespace {

// Entry rows of a legend are text_spacing character heights apart; the
// sample line of an entry is sample_width of the viewport long.
constexpr PLFLT kTextSpacing = 1.9, kSampleWidth = 0.3;

// The page's height in millimetres and the character height in use.
PLFLT page_height_mm() {
  PLFLT x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  plgspa(&x0, &x1, &y0, &y1);
  return y1 - y0;
}

PLFLT character_height_mm() {
  PLFLT default_height = 0, height = 0;
  plgchr(&default_height, &height);
  return height;
}

void draw_legend(const std::vector<LegendEntry>& entries, PLINT position, PLFLT x, PLFLT y,
                 PLINT rows, PLINT columns) {
  if (entries.empty()) return;
  const auto n = static_cast<PLINT>(entries.size());
  std::vector<PLINT> opts, text_colours, colours, styles, symbol_colours, numbers, box_colours,
      box_patterns;
  std::vector<PLFLT> widths, symbol_scales, box_scales, box_widths;
  std::vector<std::string> texts;
  std::vector<const char*> text_ptrs, symbol_ptrs;
  for (const LegendEntry& e : entries) {
    PLINT opt = e.line ? PL_LEGEND_LINE : 0;
    if (e.fill >= 0) opt |= PL_LEGEND_COLOR_BOX;
    if (e.symbol != nullptr) opt |= PL_LEGEND_SYMBOL;
    opts.push_back(opt);
    text_colours.push_back(kBlack);
    texts.push_back(plain(e.text));
    colours.push_back(e.colour);
    styles.push_back(e.style);
    widths.push_back(2.5);
    symbol_colours.push_back(e.colour);
    symbol_scales.push_back(1.0);
    numbers.push_back(1);
    symbol_ptrs.push_back(e.symbol != nullptr ? e.symbol : "");
    box_colours.push_back(e.fill >= 0 ? e.fill : kWhite);
    box_patterns.push_back(0);
    box_scales.push_back(0.8);
    box_widths.push_back(1.0);
  }
  for (const std::string& t : texts) text_ptrs.push_back(t.c_str());
  PLFLT width = 0, height = 0;
  plschr(0, 1.0);
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX | PL_LEGEND_ROW_MAJOR,
           position | PL_POSITION_VIEWPORT, x, y, 0.07, kWhite, kGrid, 1, rows, columns, n,
           opts.data(), kSampleWidth, 1.0, kTextSpacing, 0.0, text_colours.data(), text_ptrs.data(),
           box_colours.data(), box_patterns.data(), box_scales.data(), box_widths.data(),
           colours.data(), styles.data(), widths.data(), symbol_colours.data(),
           symbol_scales.data(), numbers.data(), symbol_ptrs.data());
  pllsty(1);
}

}  // namespace

void legend_below(const std::vector<LegendEntry>& entries, const Box& box) {
  if (entries.empty()) return;
  plschr(0, 1.0);
  // Below the tick labels and the x label: four character heights.
  const PLFLT offset = 4.0 * character_height_mm() / ((box.y1 - box.y0) * page_height_mm());
  draw_legend(entries, PL_POSITION_BOTTOM | PL_POSITION_OUTSIDE, 0, offset, 1,
              static_cast<PLINT>(entries.size()));
}

void strip_legend(const std::vector<LegendEntry>& entries, const Box& strip, PLINT rows) {
  if (entries.empty()) return;
  plvpor(strip.x0, strip.x1, strip.y0, strip.y1);
  plwind(0, 1, 0, 1);
  const auto n = static_cast<PLINT>(entries.size());
  rows = std::clamp<PLINT>(rows, 1, n);
  draw_legend(entries, PL_POSITION_TOP | PL_POSITION_INSIDE, 0, 0, rows, (n + rows - 1) / rows);
}

void text_panel(const Box& box, const std::string& title,
                const std::vector<std::pair<std::string, PLINT>>& lines) {
  plvpor(box.x0, box.x1, box.y0, box.y1);
  plwind(0, 1, 0, 1);
  plcol0(kBlack);
  plschr(0, 1.15);
  plmtex("t", 1.2, 0.5, 0.5, plain(title).c_str());
  plschr(0, 0.85);
  const PLFLT step = 1.0 / 10;
  PLFLT y = 1 - step / 2;
  for (const auto& [text, colour] : lines) {
    plcol0(colour);
    plptex(0.0, y, 1, 0, 0, plain(text).c_str());
    y -= step;
  }
  plschr(0, 1.0);
  plcol0(kBlack);
}

}  // namespace bdt::plot
