// The command line of ntpplot, parsed and checked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bdt::plot {

// Runs one comparison figure can tell apart by colour.
inline constexpr std::size_t max_files = 8;

struct CommandLine {
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  std::vector<std::string> labels;  // --label, in the order of the files
  std::string prefix;               // PREFIX.png and PREFIX.svg are written
};

// Thrown with a one-line message for anything malformed.
struct UsageError {
  std::string message;
};

CommandLine parse_command_line(const std::vector<std::string>& args);  // args without argv[0]

// Where the figure goes without --output: for one file, bdteval-performance
// in the folder of the file, so that it sits beside the file it describes;
// for several, bdteval-comparison in the current directory.
std::string default_prefix(const std::vector<std::string>& files);

extern const char* const usage_text;

}  // namespace bdt::plot
