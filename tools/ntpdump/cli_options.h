// The command line of ntpdump, parsed and checked.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/run_main.h"
#include "tools/text/table_writer.h"

namespace bdt::ntp {

struct CliOptions {
  bool salvage = false;  // read what an unfinished file still holds
  std::string file;
  std::optional<int32_t> id;  // absent: list the ntuples
  text::TableFormat format = text::TableFormat::csv;
  text::ValueStyle style = text::ValueStyle::decimal;
  uint64_t first_row = 1;
  uint64_t last_row = std::numeric_limits<uint64_t>::max();
  bool rows_given = false;  // --rows was on the command line
};

extern const cli::Program kProgram;

// Throws cli::UsageError with a one-line message for anything malformed.
CliOptions read_options(const cli::CommandLine& parsed);

}  // namespace bdt::ntp
