#include "tools/ntpplot/command_line.h"

#include <filesystem>

namespace bdt::plot {

const char* const usage_text =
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
    "\n"
    "Exit status: 0 success, 1 unreadable or damaged file or unwritable output,\n"
    "2 usage error.\n";

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  bool options_done = false, prefix_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option's value: "--name=value", or the next argument.
    const auto value = [&](const std::string& long_name, const char* what) -> std::string {
      if (arg.rfind(long_name + "=", 0) == 0) return arg.substr(long_name.size() + 1);
      if (i + 1 >= args.size()) throw UsageError{"option " + arg + " needs " + what};
      return args[++i];
    };
    const auto is = [&](const char* short_name, const std::string& long_name) {
      return arg == short_name || arg == long_name || arg.rfind(long_name + "=", 0) == 0;
    };
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      cl.files.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      cl.help = true;
    } else if (is("-o", "--output")) {
      if (prefix_given) throw UsageError{"--output given twice"};
      cl.prefix = value("--output", "a PREFIX");
      if (cl.prefix.empty()) throw UsageError{"empty output PREFIX"};
      prefix_given = true;
    } else if (is("-l", "--label")) {
      cl.labels.push_back(value("--label", "a NAME"));
    } else {
      throw UsageError{"unknown option '" + arg + "'"};
    }
  }
  if (cl.help) return cl;
  if (cl.files.empty()) throw UsageError{"no FILE given"};
  if (cl.files.size() > max_files) {
    throw UsageError{"at most " + std::to_string(max_files) + " files on one figure, got " +
                     std::to_string(cl.files.size())};
  }
  if (cl.labels.size() > cl.files.size()) {
    throw UsageError{std::to_string(cl.labels.size()) + " labels for " +
                     std::to_string(cl.files.size()) + (cl.files.size() == 1 ? " file" : " files")};
  }
  if (!prefix_given) cl.prefix = default_prefix(cl.files);
  return cl;
}

std::string default_prefix(const std::vector<std::string>& files) {
  if (files.size() > 1) return "bdteval-comparison";
  return (std::filesystem::path(files.at(0)).parent_path() / "bdteval-performance").string();
}

}  // namespace bdt::plot
