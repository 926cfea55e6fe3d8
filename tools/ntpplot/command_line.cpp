/*
 * Turns options and operands that the cli layer has already split up into a checked CommandLine.
 * The options are walked once in the order given, and the checks that need the whole line follow:
 * distinct labels, the number of files, labels against files, and last the default prefix. Every
 * complaint made here is a cli::UsageError carrying a one-line message, so a CommandLine that is
 * returned has passed all the checks.
 */
#include "tools/ntpplot/command_line.h"

#include <filesystem>

namespace bdt::plot {
namespace {

constexpr std::string_view kUsage =
    "Usage: ntpplot [OPTIONS] FILE [FILE...]\n"
    "Draw the performance of a boosted-tree ensemble from the trelvander.ntp\n"
    "that bdteval wrote, as one figure in PREFIX.png and PREFIX.svg.\n"
    "One FILE: purity against signal efficiency and the ROC curve (1 - background\n"
    "efficiency, and on a log scale 1 / background efficiency, against signal\n"
    "efficiency; ROC integral in the legend) for a few tree counts, the ROC\n"
    "integral against the number of trees, the background ratio (background over\n"
    "signal efficiency) at 30, 50 and 70 % signal efficiency against the number of\n"
    "trees, the boosted score of signal and background at the last scan, and a\n"
    "summary.\n"
    "Several FILEs (at most 8), one colour per run: the ROC curve at each run's\n"
    "last scan, the ROC integral and the background ratio against trees, and\n"
    "the comparison in words.\n"
    "\n"
    "  -o, --output=PREFIX  where to write (default: bdteval-performance in the\n"
    "                       folder of FILE; with several files\n"
    "                       bdteval-comparison in the current directory)\n"
    "  -l, --label=NAME     name of the next FILE's run (repeat per file;\n"
    "                       default: the file name, or its folder's name when\n"
    "                       the file names are the same); labels must differ\n"
    "  -t, --trees=N,N,...  the tree counts whose curves one FILE's figure draws\n"
    "                       (at most 4; the best scan and the fewest trees\n"
    "                       needed are always drawn too; default: a spread)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 unreadable or damaged file or unwritable output,\n"
    "2 usage error.\n";

// The long names are matched as strings in read_command_line, which silently passes over a name it
// has no branch for, so a new option needs an entry here and a branch there.
constexpr cli::OptionDef kOptions[] = {
    {"output", 'o', true}, {"label", 'l', true}, {"trees", 't', true}};

// "10,50,100": positive whole tree counts.
std::vector<double> parse_trees(const std::string& text) {
  std::vector<double> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    // Without a further comma the count is npos, which substr cuts to the rest of the text. For
    // "10,50" the first item is the 2 characters from 0, the second everything from 3.
    const std::string item = text.substr(from, comma == std::string::npos ? comma : comma - from);
    // The digit and length tests come before std::stol, so it never meets a sign or a letter, and
    // at most nine digits (999999999) fit even a 32-bit long. The empty test catches "", "10,,50"
    // and a trailing comma; the last one refuses 0 and 000.
    if (item.empty() || item.size() > 9 ||
        item.find_first_not_of("0123456789") != std::string::npos || std::stol(item) == 0) {
      throw cli::UsageError{"--trees: '" + text + "' is not a list of tree counts (10,50,100)"};
    }
    out.push_back(static_cast<double>(std::stol(item)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // Repeated counts are not merged, so "10,10,10,10,10" is refused as five.
  if (out.size() > kMaxTrees) {
    throw cli::UsageError{"--trees: at most " + std::to_string(kMaxTrees) + " tree counts, got " +
                          std::to_string(out.size())};
  }
  return out;
}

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
    } else if (o.name == "trees") {
      // A later --trees replaces the list of an earlier one, where a second --output is an error.
      cl.trees = parse_trees(o.value);
    }
  }
  // Compares each label with those before it. Only labels given on the command line are seen here,
  // not the defaults.
  for (std::size_t i = 0; i < cl.labels.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (cl.labels[i] == cl.labels[j]) {
        throw cli::UsageError{"the label '" + cl.labels[i] +
                              "' is given twice: runs must be told apart"};
      }
    }
  }
  cl.files = parsed.operands;
  if (cl.files.empty()) throw cli::UsageError{"no FILE given"};
  if (cl.files.size() > kMaxFiles) {
    throw cli::UsageError{"at most " + std::to_string(kMaxFiles) + " files on one figure, got " +
                          std::to_string(cl.files.size())};
  }
  // Fewer labels than files is accepted, more is not.
  if (cl.labels.size() > cl.files.size()) {
    throw cli::UsageError{std::to_string(cl.labels.size()) + " labels for " +
                          std::to_string(cl.files.size()) +
                          (cl.files.size() == 1 ? " file" : " files")};
  }
  // Must come after the check for no files, because default_prefix reads the first one.
  if (!prefix_given) cl.prefix = default_prefix(cl.files);
  return cl;
}

// For "runs/a.ntp" this gives "runs/bdteval-performance"; a bare "a.ntp" has an empty parent path,
// so the result is relative to the current directory.
std::string default_prefix(const std::vector<std::string>& files) {
  if (files.size() > 1) return "bdteval-comparison";
  return (std::filesystem::path(files.at(0)).parent_path() / "bdteval-performance").string();
}

}  // namespace bdt::plot
