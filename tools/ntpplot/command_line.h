// The command line of ntpplot, parsed and checked.
#pragma once

#include <string>
#include <vector>

namespace bdt::plot {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::string file;
  std::string prefix;  // PREFIX.png and PREFIX.svg are written
};

// Thrown with a one-line message for anything malformed.
struct UsageError {
  std::string message;
};

CommandLine parse_command_line(const std::vector<std::string>& args);  // args without argv[0]

// Where the figure goes without --output: bdteval-performance in the folder
// of the input file, so that it sits beside the file it describes.
std::string default_prefix(const std::string& file);

extern const char* const usage_text;

}  // namespace bdt::plot
