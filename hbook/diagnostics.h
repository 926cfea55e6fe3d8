// Messages of the layer. Everything goes to stderr, one line per message;
// stdout belongs to the program.
#pragma once

#include <string_view>

namespace bdt::hbook {

// A call the layer does not support or that comes out of order. The call
// is ignored. After a few dozen such lines the rest are counted, not shown,
// so that a misused HFN cannot flood the terminal.
void report_misuse(std::string_view routine, std::string_view what);

// A failure of the file itself (create, write, read back, rename, close):
// the first one of a run is reported with the system's reason, later ones
// are implied. Sets the failure flag.
void report_file_failure(std::string_view path, std::string_view action, int error_number);

// A failure without a system error (the file would outgrow any layout).
void report_file_failure(std::string_view path, std::string_view what);

bool file_failed();

// A new run starts with a clean slate.
void reset_diagnostics();

}  // namespace bdt::hbook
