// Command lines of the project's tools, read the way GNU tools read theirs:
// long options as "--name=value" or "--name value" (an unambiguous prefix of
// the name will do), short ones as "-r 1:5", "-r1:5" or clustered ("-xh"),
// operands anywhere, "--" ending the options, "-" an operand. "-h"/"--help"
// and "--version" belong to every tool.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli/usage_error.h"

namespace bdt::cli {

inline constexpr int kUsageStatus = 2;

struct OptionDef {
  std::string_view long_name;  // without the dashes
  char short_name = 0;         // 0 for none
  bool takes_value = false;
};

struct GivenOption {
  std::string_view name;  // the long name of its definition
  std::string spelled;    // as written ("-r", "--rows"), for messages
  std::string value;      // for an option that takes one
};

struct CommandLine {
  enum class Request { run, help, version };
  Request request = Request::run;
  std::vector<GivenOption> options;  // in the order given; help and version not among them
  std::vector<std::string> operands;
};

// A help or version request anywhere among the options wins over everything
// else on the line (the first of the two given), malformed options included;
// otherwise the first malformation is thrown as UsageError.
CommandLine parse(std::span<const std::string> args, std::span<const OptionDef> options);

// The usage-error report on standard error: "PROGRAM: MESSAGE" and a line
// pointing to --help. Returns kUsageStatus.
int report_usage_error(std::string_view program, std::string_view message);

}  // namespace bdt::cli
