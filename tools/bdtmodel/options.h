// bdtmodel's command line.
#pragma once

#include <optional>
#include <string>

#include "tools/cli/run_main.h"
#include "tools/text/table_format.h"

namespace bdt::modelview {

extern const cli::Program kProgram;

struct Options {
  std::string model;
  std::optional<text::TableFormat> format;  // none: the text for people
  std::optional<int32_t> dot_tree;          // --dot T
  std::optional<std::string> plot_prefix;   // --plot PREFIX
};

// Throws cli::UsageError.
Options read_options(const cli::CommandLine& parsed);

}  // namespace bdt::modelview
