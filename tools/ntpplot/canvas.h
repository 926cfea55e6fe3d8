// The drawing primitives every ntpplot panel shares, over PLplot: the
// palette, a panel's frame, legends placed where they hide least, notes and
// messages, and text made safe for PLplot.
#pragma once

#include <plplot.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace bdt::plot {

// cmap0 entries.
enum Colour : PLINT {
  kWhite = 0,
  kBlack = 1,
  kGrid = 2,
  kNote = 3,
  kCurve0 = 4,    // up to 6 tree counts
  kTarget0 = 10,  // up to 3 efficiency targets
  kSignalLine = 13,
  kBackgroundLine = 14,
  kSignalFill = 15,
  kBackgroundFill = 16,
  kRun0 = 17,  // up to kMaxRuns runs compared
  kMaxRuns = 8,
  kColourCount = kRun0 + kMaxRuns,
};

void set_palette();

// True when this PLplot has the named output device (e.g. "pngcairo").
bool has_device(const std::string& device);

// Starts a page of width x height device units on `device`, written to
// `out` (which PLplot closes at plend(); see figure_bytes.h), with text
// scaled by `text_scale` and the palette set. End it with plend().
void open_page(const std::string& device, std::FILE* out, PLINT width, PLINT height,
               PLFLT text_scale);

// Text for PLplot: '#' starts an escape there, and only printable ASCII is
// sure to come out right, so anything else taken from a file is replaced.
std::string plain(const std::string& text);

// A number as a person writes it: 100, 0.5, 1e+20.
std::string number(double value);
// The same with a fixed number of decimals: 0.99963.
std::string fixed(double value, int decimals);
std::string trees_text(double ntree);  // "1 tree", "100 trees"

// Panel placement in normalised device coordinates.
struct Box {
  PLFLT x0, x1, y0, y1;
};

// The world window of a panel.
struct Window {
  PLFLT x0, x1, y0, y1;
};

void frame(const Box& box, const Window& w, bool log_y, const std::string& title,
           const char* xlabel, const char* ylabel);

// Text in the middle of the panel; '\n' breaks lines.
void centred_message(const Window& w, const std::string& text);

// A small grey note under the x label; `line` counts from 0 downwards (a
// panel with a legend below its axes starts at kLinesUnderLegend).
void footnote(int line, const std::string& text);
inline constexpr int kLinesUnderLegend = 2;

struct LegendEntry {
  std::string text;
  PLINT colour;
  const char* symbol = nullptr;  // line only when null
  PLINT fill = -1;               // a colour box behind the line when set
  PLINT style = 1;               // line style (1 solid, 2 dashed)
  bool line = true;
};

// Legends never cover data or labels: they are drawn outside the axes. A
// panel's own legend is one row under its x label, where its footnotes
// would start; legends of what several panels share go into a strip above
// them.
void legend_below(const std::vector<LegendEntry>& entries, const Box& box);
// In `strip` (no axes there), `rows` rows of entries.
void strip_legend(const std::vector<LegendEntry>& entries, const Box& strip, PLINT rows);

// Lines of text from the top left of a panel without axes.
void text_panel(const Box& box, const std::string& title,
                const std::vector<std::pair<std::string, PLINT>>& lines);

}  // namespace bdt::plot
