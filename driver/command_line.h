// What bdteval makes of its arguments. It has no options: a run always reads
// the fixed files of the current directory, and arguments are ignored, as
// scripts written for the legacy program pass whatever they pass. Only a
// request for help or for the version is honoured, and then no file is read
// or written.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace bdt {

struct DriverRequest {
  enum class Kind { run, help, version };
  Kind kind = Kind::run;
  std::vector<std::string_view> ignored;  // the arguments a run ignores
};

// "-h" or "--help", "--version": the first one given before any "--".
DriverRequest read_command_line(std::span<const std::string_view> args);

extern const char* const kDriverUsage;

}  // namespace bdt
