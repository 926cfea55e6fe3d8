// The frame of every tool's main: the command line read the shared way,
// --help and --version answered, the tool run, its failures reported, the
// exit status returned. A tool supplies what it is and what it does:
//
//   const cli::Program kProgram{"bdtfoo", kUsage, kOptions};
//   int main(int argc, char** argv) {
//     return cli::run_main(kProgram, argc, argv, [](const cli::CommandLine& cl) {
//       return run(read_options(cl));  // read_options throws cli::UsageError
//     });
//   }
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "tools/cli/gnu_options.h"

namespace bdt::cli {

inline constexpr int kFailureStatus = 1;

struct Program {
  std::string_view name;               // in messages and in the --version line
  std::string_view usage;              // the --help text
  std::span<const OptionDef> options;  // besides --help and --version
};

// The command line of a run (not a help or version request), the exit status.
using ToolBody = std::function<int(const CommandLine&)>;

// Parses argv[1..] against program.options; answers --help and --version on
// standard output (status 0, or 1 when that output cannot be written);
// otherwise returns what `body` returns. Standard output is then closed and
// checked: output that did not all arrive is reported as "PROGRAM: write
// error: REASON" and turns a status 0 into 1. A UsageError, from the parser or from
// `body`, is reported as one (status 2, see report_usage_error); any other
// exception escaping `body` as "PROGRAM: WHAT" on standard error, status 1.
int run_main(const Program& program, int argc, const char* const* argv, const ToolBody& body);

}  // namespace bdt::cli
