// The command line of ntpsummary, parsed and checked.
#pragma once

#include <string>
#include <vector>

#include "tools/ntpsummary/scan_detail.h"
#include "tools/ntpsummary/summary_report.h"

namespace bdt::summary {

struct CommandLine {
  bool help = false, version = false;
  ReportFormat format = ReportFormat::text;
  std::vector<std::string> files;
  std::vector<std::string> labels;  // --label, in the order of the files
  DetailOptions detail;             // --scan, --cut, --target, --*-yield
};

// Thrown with a one-line message for anything malformed.
struct UsageError {
  std::string message;
};

CommandLine parse_command_line(const std::vector<std::string>& args);  // args without argv[0]

extern const char* const usage_text;

}  // namespace bdt::summary
