#include "tools/ntpsummary/command_line.h"

namespace bdt::summary {

const char* const usage_text =
    "Usage: ntpsummary [OPTIONS] FILE [FILE...]\n"
    "Summarise how well a boosted-tree ensemble separates signal from background,\n"
    "scan by scan, from the trelvander.ntp files bdteval wrote: the ROC integral\n"
    "and its standard error, signal efficiency at 1, 10 and 30 % background\n"
    "efficiency, background efficiency at 30, 50 and 70 % signal efficiency, the\n"
    "separation and the event counts; then the best scan and the fewest trees\n"
    "whose ROC integral is within one standard error (Hanley-McNeil) of it.\n"
    "With several files, a comparison of the runs follows.\n"
    "\n"
    "  -f, --format=text|csv|tsv  output format (default text: aligned tables);\n"
    "                             csv and tsv give one table of every scan of every\n"
    "                             file, the verdict as the columns best and fewest\n"
    "  -l, --label=NAME           name of the next FILE's run (repeat per file;\n"
    "                             default: the file name, or its folder's name when\n"
    "                             the file names are the same)\n"
    "  -h, --help                 show this help and exit\n"
    "      --version              show the version and exit\n"
    "\n"
    "Scores rank as the cut scan selects: NaN below everything, then -inf, the\n"
    "finite scores, +inf; ties count one half in the ROC integral.\n"
    "Exit status: 0 success, 1 a file unreadable or damaged (the others are still\n"
    "summarised), 2 usage error.\n";

namespace {

ReportFormat parse_format(const std::string& name) {
  if (name == "text") return ReportFormat::text;
  if (name == "csv") return ReportFormat::csv;
  if (name == "tsv") return ReportFormat::tsv;
  throw UsageError{"unknown format '" + name + "' (text, csv or tsv)"};
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      cl.files.push_back(arg);
      continue;
    }
    // An option's value: "--name=value", or the next argument.
    const auto value = [&](const std::string& long_name) -> std::string {
      if (arg.rfind(long_name + "=", 0) == 0) return arg.substr(long_name.size() + 1);
      if (i + 1 >= args.size()) throw UsageError{"option " + arg + " needs a value"};
      return args[++i];
    };
    const auto is = [&](const char* short_name, const std::string& long_name) {
      return arg == short_name || arg == long_name || arg.rfind(long_name + "=", 0) == 0;
    };
    if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else if (is("-f", "--format")) {
      cl.format = parse_format(value("--format"));
    } else if (is("-l", "--label")) {
      cl.labels.push_back(value("--label"));
    } else {
      throw UsageError{"unknown option " + arg};
    }
  }
  if (cl.help || cl.version) return cl;
  if (cl.files.empty()) throw UsageError{"missing FILE"};
  if (cl.labels.size() > cl.files.size()) {
    throw UsageError{std::to_string(cl.labels.size()) + " labels for " +
                     std::to_string(cl.files.size()) + (cl.files.size() == 1 ? " file" : " files")};
  }
  return cl;
}

}  // namespace bdt::summary
