// bdtmodel: what is inside a tree model, or one of its trees as Graphviz.
#include <bdteval/model.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/bdtmodel/model_summary.h"
#include "tools/bdtmodel/options.h"
#include "tools/bdtmodel/summary_report.h"
#include "tools/bdtmodel/tree_dot.h"
#include "tools/cli/run_main.h"
#if BDTMODEL_PLOT
#include "tools/bdtmodel/importance_plot.h"
#include "tools/ntpplot/canvas.h"
#include "tools/ntpplot/figure_bytes.h"
#include "tools/text/whole_file.h"
#endif

namespace {

// Checks the flush as well as the write, because fwrite may only fill the stdio buffer and a full
// disk then shows up at fflush. The result becomes the exit status.
int write_out(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "bdtmodel: cannot write to standard output\n");
    return 1;
  }
  return 0;
}

// The importance figure as PNG and SVG, both drawn before either is written.
int draw([[maybe_unused]] const bdt::modelview::ModelSummary& s,
         [[maybe_unused]] const std::string& model, const std::string& prefix) {
#if BDTMODEL_PLOT
  using namespace bdt;
  constexpr std::pair<const char*, const char*> kOutputs[] = {{"pngcairo", ".png"},
                                                              {"svgcairo", ".svg"}};
  // Filled in the order of kOutputs, so index 0 is the PNG and index 1 the SVG; the write below
  // relies on that order.
  std::vector<std::string> bytes;
  for (const auto& [device, suffix] : kOutputs) {
    // Tested for each device in turn: if only the second is absent, the PNG has been drawn but no
    // file has been written.
    if (!plot::has_device(device))
      throw std::runtime_error(std::string("PLplot has no ") + device +
                               " device (Debian package plplot-driver-cairo)");
    plot::FigureBytes figure;
    modelview::draw_importance(s, model, device, figure.stream());
    bytes.push_back(figure.take());
  }
  text::write_whole_files({{prefix + ".png", bytes[0]}, {prefix + ".svg", bytes[1]}});
  return 0;
#else
  throw std::runtime_error("--plot " + prefix + ": this bdtmodel was built without PLplot");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bdt;
  // Picks one output per run: a tree's graph first, then the figure, then the summary as a table
  // or plain text. The graph needs no summary, so it returns before one is computed.
  return cli::run_main(modelview::kProgram, argc, argv, [](const cli::CommandLine& parsed) {
    const modelview::Options o = modelview::read_options(parsed);
    const Model model = Model::load(o.model);
    if (o.dot_tree) {
      // The tree count is known only once the model is loaded, so this usage error comes after the
      // load. With 100 trees, 100 is accepted and 101 rejected.
      if (*o.dot_tree > model.n_trees())
        throw cli::UsageError{"--dot " + std::to_string(*o.dot_tree) + ": " + o.model + " has " +
                              std::to_string(model.n_trees()) + " trees"};
      return write_out(modelview::tree_dot(model, *o.dot_tree));
    }
    const modelview::ModelSummary s = modelview::summarize(model);
    if (o.plot_prefix) return draw(s, o.model, *o.plot_prefix);
    return write_out(o.format ? modelview::summary_table(s, *o.format)
                              : modelview::summary_text(o.model, s));
  });
}
