#include "tools/ntpplot/command_line.h"

#include <filesystem>

namespace bdt::plot {

const char* const usage_text =
    "Usage: ntpplot [--output PREFIX] FILE\n"
    "Draw the performance of a boosted-tree ensemble from the trelvander.ntp\n"
    "that bdteval wrote, as one figure in PREFIX.png and PREFIX.svg:\n"
    "  purity against signal efficiency for a few tree counts, the background\n"
    "  ratio at 30, 50 and 70 % signal efficiency against the number of trees,\n"
    "  and the boosted score of signal and background events at the last scan.\n"
    "\n"
    "  -o, --output=PREFIX  where to write (default: bdteval-performance in the\n"
    "                       folder of FILE)\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "Exit status: 0 success, 1 unreadable or damaged file or unwritable output,\n"
    "2 usage error.\n";

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> positional;
  bool options_done = false, prefix_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      cl.help = true;
    } else if (arg == "-o" || arg == "--output" || arg.rfind("--output=", 0) == 0) {
      if (prefix_given) throw UsageError{"--output given twice"};
      if (arg.rfind("--output=", 0) == 0) {
        cl.prefix = arg.substr(9);
      } else if (i + 1 < args.size()) {
        cl.prefix = args[++i];
      } else {
        throw UsageError{"option " + arg + " needs a PREFIX"};
      }
      if (cl.prefix.empty()) throw UsageError{"empty output PREFIX"};
      prefix_given = true;
    } else {
      throw UsageError{"unknown option '" + arg + "'"};
    }
  }
  if (cl.help) return cl;
  if (positional.empty()) throw UsageError{"no FILE given"};
  if (positional.size() > 1) throw UsageError{"one FILE only, got '" + positional[1] + "' as well"};
  cl.file = positional[0];
  if (!prefix_given) cl.prefix = default_prefix(cl.file);
  return cl;
}

std::string default_prefix(const std::string& file) {
  return (std::filesystem::path(file).parent_path() / "bdteval-performance").string();
}

}  // namespace bdt::plot
