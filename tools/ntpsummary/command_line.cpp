#include "tools/ntpsummary/command_line.h"

namespace bdt::summary {
namespace {

constexpr std::string_view kUsage =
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

ReportFormat parse_format(const std::string& name) {
  if (name == "text") return ReportFormat::text;
  if (name == "csv") return ReportFormat::csv;
  if (name == "tsv") return ReportFormat::tsv;
  throw cli::UsageError{"unknown format '" + name + "' (text, csv or tsv)"};
}

constexpr cli::OptionDef kOptions[] = {{"format", 'f', true}, {"label", 'l', true}};

}  // namespace

const cli::Program kProgram{"ntpsummary", kUsage, kOptions};

CommandLine read_command_line(const cli::CommandLine& parsed) {
  CommandLine cl;
  for (const cli::GivenOption& o : parsed.options) {
    if (o.name == "format") {
      cl.format = parse_format(o.value);
    } else if (o.name == "label") {
      cl.labels.push_back(o.value);
    }
  }
  cl.files = parsed.operands;
  if (cl.files.empty()) throw cli::UsageError{"missing FILE"};
  if (cl.labels.size() > cl.files.size()) {
    throw cli::UsageError{std::to_string(cl.labels.size()) + " labels for " +
                          std::to_string(cl.files.size()) +
                          (cl.files.size() == 1 ? " file" : " files")};
  }
  return cl;
}

}  // namespace bdt::summary
