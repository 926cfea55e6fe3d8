#include "tools/ntpplot/command_line.h"

#include <filesystem>

namespace bdt::plot {
namespace {

constexpr std::string_view kUsage =
    "Usage: ntpplot [OPTIONS] FILE [FILE...]\n"
    "Draw the performance of a boosted-tree ensemble from the trelvander.ntp\n"
    "that bdteval wrote, as one figure in PREFIX.png and PREFIX.svg.\n"
    "One FILE: purity against signal efficiency and the ROC curve (background\n"
    "rejection against signal efficiency, ROC integral in the legend) for a few\n"
    "tree counts, the ROC integral against the number of trees, the background\n"
    "ratio at 30, 50 and 70 % signal efficiency against the number of trees, the\n"
    "boosted score of signal and background at the last scan, and a summary.\n"
    "Several FILEs (at most 8), one colour per run: the ROC curve at each run's\n"
    "last scan, the ROC integral and the background ratio against trees, and\n"
    "the comparison in words.\n"
    "\n"
    "  -o, --output=PREFIX  where to write (default: bdteval-performance in the\n"
    "                       folder of FILE; with several files\n"
    "                       bdteval-comparison in the current directory)\n"
    "  -l, --label=NAME     name of the next FILE's run (repeat per file;\n"
    "                       default: the file name, or its folder's name when\n"
    "                       the file names are the same)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 unreadable or damaged file or unwritable output,\n"
    "2 usage error.\n";

constexpr cli::OptionDef kOptions[] = {{"output", 'o', true}, {"label", 'l', true}};

}  // namespace

const cli::Program kProgram{"ntpplot", kUsage, kOptions};

CommandLine read_command_line(const cli::CommandLine& parsed) {
  CommandLine cl;
  bool prefix_given = false;
  for (const cli::GivenOption& o : parsed.options) {
    if (o.name == "output") {
      if (prefix_given) throw cli::UsageError{"--output given twice"};
      if (o.value.empty()) throw cli::UsageError{"empty output PREFIX"};
      cl.prefix = o.value;
      prefix_given = true;
    } else if (o.name == "label") {
      cl.labels.push_back(o.value);
    }
  }
  cl.files = parsed.operands;
  if (cl.files.empty()) throw cli::UsageError{"no FILE given"};
  if (cl.files.size() > kMaxFiles) {
    throw cli::UsageError{"at most " + std::to_string(kMaxFiles) + " files on one figure, got " +
                          std::to_string(cl.files.size())};
  }
  if (cl.labels.size() > cl.files.size()) {
    throw cli::UsageError{std::to_string(cl.labels.size()) + " labels for " +
                          std::to_string(cl.files.size()) +
                          (cl.files.size() == 1 ? " file" : " files")};
  }
  if (!prefix_given) cl.prefix = default_prefix(cl.files);
  return cl;
}

std::string default_prefix(const std::vector<std::string>& files) {
  if (files.size() > 1) return "bdteval-comparison";
  return (std::filesystem::path(files.at(0)).parent_path() / "bdteval-performance").string();
}

}  // namespace bdt::plot
