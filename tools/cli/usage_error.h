// The one error of a tool's command line, whoever finds it: the option parser
// or the tool checking what the options say. run_main reports it.
#pragma once

#include <string>

namespace bdt::cli {

// Thrown with a one-line message for a malformed command line.
struct UsageError {
  std::string message;
};

}  // namespace bdt::cli
