// The command line of ntpdump, parsed and checked.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tools/ntpdump/table_writer.h"

namespace bdt::ntp {

struct CliOptions {
  bool help = false;
  bool version = false;
  bool salvage = false;  // read what an unfinished file still holds
  std::string file;
  std::optional<int32_t> id;  // absent: list the ntuples
  TableFormat format = TableFormat::csv;
  ValueStyle style = ValueStyle::decimal;
  uint64_t first_row = 1;
  uint64_t last_row = std::numeric_limits<uint64_t>::max();
  bool rows_given = false;  // --rows was on the command line
};

// Throws UsageError with a one-line message for anything malformed.
struct UsageError {
  std::string message;
};

CliOptions parse_command_line(const std::vector<std::string>& args);  // args without argv[0]

extern const char* const usage_text;

}  // namespace bdt::ntp
