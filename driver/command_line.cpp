/*
 * Sorts the arguments in one pass into a request for help, a request for the version or a plain
 * run, and holds the usage text shown for help. An argument that is neither the winning request
 * nor the first "--" before it is kept, in order, as ignored; none is rejected.
 */
#include "driver/command_line.h"

namespace bdt {

const char* const kDriverUsage =
    "Usage: bdteval\n"
    "Evaluate the boosted decision trees of treeindex.dat on the events of\n"
    "test.dat, both in the current directory: after every tenth tree, scan the\n"
    "score thresholds and report the signal efficiency, purity and background\n"
    "ratio on standard output and as ntuples 10 and 12 of trelvander.ntp,\n"
    "written in the current directory (an existing one is replaced).\n"
    "\n"
    "bdteval has no options and reads no environment; other arguments are ignored.\n"
    "  -h, --help     show this help and exit, touching no file\n"
    "      --version  show the version and exit, touching no file\n"
    "\n"
    "Files:\n"
    "  treeindex.dat   the ensemble: a header line, the tree weights, one\n"
    "                  fixed-column line per node of every tree\n"
    "  test.dat        the signal and background counts, then the events,\n"
    "                  52 values each, signal first (free format)\n"
    "  trelvander.ntp  the HBOOK file written\n"
    "\n"
    "Exit status:\n"
    "  0  normal run\n"
    "  1  input failure: an input file missing, unreadable, cut short or malformed,\n"
    "     or a model refused (one line on standard error names file, line and field)\n"
    "  2  an output could not be written: trelvander.ntp, or the report on\n"
    "     standard output\n";

DriverRequest read_command_line(std::span<const std::string_view> args) {
  DriverRequest request;
  bool options_done = false;
  for (const std::string_view arg : args) {
    // Once a request is found or "--" is passed, the rest goes straight to the ignored list:
    // "--version --help" asks for the version and ignores "--help", while "-- --help" stays a run.
    if (!options_done && request.kind == DriverRequest::Kind::run) {
      if (arg == "-h" || arg == "--help") {
        request.kind = DriverRequest::Kind::help;
        continue;
      }
      if (arg == "--version") {
        request.kind = DriverRequest::Kind::version;
        continue;
      }
      if (arg == "--") {
        options_done = true;
        continue;
      }
    }
    // Only a view is stored, so the caller's strings must outlive the request.
    request.ignored.push_back(arg);
  }
  return request;
}

}  // namespace bdt
