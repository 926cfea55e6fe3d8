#pragma once
// Command line of bdtgen.

#include <string>

#include "tools/cli/run_main.h"
#include "tools/gen/generate.h"

namespace bdt::gen {

struct CommandLine {
  Options options;
  std::string outdir;
  bool force = false;  // replace inputs already in outdir
};

extern const cli::Program kProgram;

// Throws cli::UsageError with a one-line message for anything malformed.
CommandLine read_command_line(const cli::CommandLine& parsed);

}  // namespace bdt::gen
