// The command line of ntpplot, parsed and checked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/cli/run_main.h"

namespace bdt::plot {

// Runs one comparison figure can tell apart by colour.
inline constexpr std::size_t kMaxFiles = 8;
// Tree counts --trees may name: with the best scan and the fewest trees
// needed, at most six curves, one colour each.
inline constexpr std::size_t kMaxTrees = 4;

struct CommandLine {
  std::vector<std::string> files;
  std::vector<std::string> labels;  // --label, in the order of the files
  std::string prefix;               // PREFIX.png and PREFIX.svg are written
  std::vector<double> trees;        // --trees: the tree counts drawn (empty: a spread)
};

extern const cli::Program kProgram;

// Throws cli::UsageError with a one-line message for anything malformed.
CommandLine read_command_line(const cli::CommandLine& parsed);

// Where the figure goes without --output: for one file, bdteval-performance
// in the folder of the file, so that it sits beside the file it describes;
// for several, bdteval-comparison in the current directory.
std::string default_prefix(const std::vector<std::string>& files);

}  // namespace bdt::plot
