// ntpplot: one figure, as PNG and SVG, of how well a boosted-tree ensemble
// separates signal from background and how many trees it needs, drawn from
// the trelvander.ntp that bdteval wrote; or, given several files, of which
// run is better. Exit status 0 on success, 1 when the
// file cannot be read or the figure cannot be written, 2 for a usage error.
//
// The drawing is done by PLplot, linked as a C library. It is a plotting
// library made for scientific figures (log axes, legends, histograms), the
// machine packages it with cairo output devices that write PNG and SVG
// directly, and being in-process it needs no helper program at run time:
// nothing read from the command line or the file is ever handed to a shell
// or a script interpreter, and failures show up here rather than in another
// program's output. Driving gnuplot as a child process would mean generating
// a script with quoted data and file names and parsing its errors.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/run_main.h"
#include "tools/ntpplot/canvas.h"
#include "tools/ntpplot/command_line.h"
#include "tools/ntpplot/draw.h"
#include "tools/ntpplot/figure_bytes.h"
#include "tools/ntpplot/file_summary.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/run_labels.h"
#include "tools/text/whole_file.h"

namespace bdt::plot {
namespace {

constexpr int kExitOk = 0, kExitFailure = 1;

struct Output {
  const char* device;
  const char* suffix;
};
constexpr Output kOutputs[] = {{"pngcairo", ".png"}, {"svgcairo", ".svg"}};

int make_figure(const CommandLine& cl) {
  // Every file is read before anything is drawn: a figure is either whole
  // or not written.
  std::vector<FileSummary> summaries;
  for (const std::string& file : cl.files) {
    try {
      SummaryOptions options;
      options.trees = cl.trees;
      summaries.push_back(summarise(ntp::NtupleFile::open(file), options));
    } catch (const ntp::Error& e) {
      std::fprintf(stderr, "ntpplot: %s: %s\n", file.c_str(), e.what());
      return kExitFailure;
    }
  }
  const std::vector<std::string> labels = summary::run_labels(cl.files, cl.labels);
  std::vector<LabelledRun> runs;
  for (std::size_t i = 0; i < summaries.size(); ++i) runs.push_back({labels[i], &summaries[i]});

  for (const Output& out : kOutputs) {
    if (!has_device(out.device)) {
      std::fprintf(stderr,
                   "ntpplot: PLplot has no %s device (Debian package plplot-driver-cairo)\n",
                   out.device);
      return kExitFailure;
    }
  }
  // One file: its label when given, else folder and file name.
  const std::string source =
      cl.labels.empty() ? summary::run_display_name(cl.files[0]) : cl.labels[0];
  // Both figures are drawn into memory, then written together: on a full
  // disk neither replaces the one before.
  std::vector<std::string> bytes;
  std::vector<text::WholeFile> files;
  for (const Output& out : kOutputs) {
    const std::string path = cl.prefix + out.suffix;
    FigureBytes figure;
    if (runs.size() == 1) {
      draw_figure(summaries[0], source, out.device, figure.stream());
    } else {
      draw_comparison(runs, out.device, figure.stream());
    }
    bytes.push_back(figure.take());
    files.push_back({path, {}});
  }
  for (std::size_t i = 0; i < files.size(); ++i) files[i].bytes = bytes[i];
  try {
    text::write_whole_files(files);
  } catch (const text::WriteError& e) {
    std::fprintf(stderr, "ntpplot: %s\n", e.what());
    return kExitFailure;
  }
  std::printf("ntpplot: wrote %s.png and %s.svg\n", cl.prefix.c_str(), cl.prefix.c_str());
  return kExitOk;
}

}  // namespace
}  // namespace bdt::plot

int main(int argc, char** argv) {
  using namespace bdt;
  return cli::run_main(plot::kProgram, argc, argv, [](const cli::CommandLine& cl) {
    return plot::make_figure(plot::read_command_line(cl));
  });
}
