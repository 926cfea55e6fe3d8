// bdtscore's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/gnu_options.h"
#include "tools/cli/run_main.h"

namespace bdt::score {

enum class OutputFormat { csv, tsv, npy };

struct ScoreOptions {
  std::string model;
  std::vector<std::string> events;            // "-" is standard input
  std::optional<std::vector<int32_t>> trees;  // none given: all trees
  int threads = 0;                            // 0: every processor
  OutputFormat format = OutputFormat::csv;
  bool counts = true;  // the event files open with their counts line
};

extern const cli::Program kProgram;

// Throws cli::UsageError for a malformed value.
ScoreOptions read_options(const cli::CommandLine& parsed);

}  // namespace bdt::score
