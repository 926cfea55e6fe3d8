#pragma once
// Command line of bdtgen.

#include <span>
#include <string>
#include <string_view>

#include "tools/gen/generate.h"

namespace bdt::gen {

struct CommandLine {
  enum class Action { run, help, version, usage_error };
  Action action = Action::usage_error;
  Options options;
  std::string outdir;
  bool force = false;  // replace inputs already in outdir
  std::string error;   // for usage_error
};

// args excludes the program name.
CommandLine parse_command_line(std::span<const std::string_view> args);

std::string usage_text();

}  // namespace bdt::gen
