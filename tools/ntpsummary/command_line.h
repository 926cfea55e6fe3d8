// The command line of ntpsummary, parsed and checked.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/run_main.h"
#include "tools/ntpsummary/scan_detail.h"
#include "tools/ntpsummary/summary_report.h"

namespace bdt::summary {

struct CommandLine {
  ReportFormat format = ReportFormat::text;
  std::vector<std::string> files;
  std::vector<std::string> labels;  // --label, in the order of the files
  DetailOptions detail;             // --scan, --cut, --target, --*-yield
};

extern const cli::Program kProgram;

// Throws cli::UsageError with a one-line message for anything malformed.
CommandLine read_command_line(const cli::CommandLine& parsed);

}  // namespace bdt::summary
