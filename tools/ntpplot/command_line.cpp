#include "tools/ntpplot/command_line.h"

#include <filesystem>

#include "tools/cli/gnu_options.h"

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
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 unreadable or damaged file or unwritable output,\n"
    "2 usage error.\n";

namespace {
constexpr cli::OptionDef kOptions[] = {{"output", 'o', true}};
}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  cli::CommandLine parsed;
  try {
    parsed = cli::parse(args, kOptions);
  } catch (const cli::UsageError& e) { throw UsageError{e.message}; }
  CommandLine cl;
  cl.help = parsed.request == cli::CommandLine::Request::help;
  cl.version = parsed.request == cli::CommandLine::Request::version;
  if (cl.help || cl.version) return cl;
  bool prefix_given = false;
  for (const cli::GivenOption& o : parsed.options) {
    if (o.name == "output") {
      if (prefix_given) throw UsageError{"--output given twice"};
      if (o.value.empty()) throw UsageError{"empty output PREFIX"};
      cl.prefix = o.value;
      prefix_given = true;
    }
  }
  const std::vector<std::string>& positional = parsed.operands;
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
