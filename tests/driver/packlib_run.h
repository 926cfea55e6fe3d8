// Runs of bdteval linked against the real packlib, beside the same program
// linked with the bundled layer: the clock pinned as for the golden files,
// the library's own lines on standard output told apart.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {

enum class Backend { packlib, bundled };

// bdteval in `dir` at 2030-01-01 12:00 UTC (faketime), as the golden files
// were written.
ProgramResult run_pinned(Backend backend, const std::string& dir);

// The lines the real library prints on standard output for an "NQE" open.
inline constexpr const char* kExtendedOpenLines =
    " RZMAKE. new RZ format selected.\n"
    "         This file will not be readable with versions of RZ prior to release 94B\n";

// What it prints at HROUT for each ntuple of an "N" file whose directory
// outgrew 65,536 words: the header's old cycle goes.
inline constexpr const char* kLongDirectoryLines =
    " RZOUT: current RZ file cannot support > 64K records \n"
    "        or individual directories > 64K\n"
    " RZOUT: previous cycle(s) for this key (      10)  deleted\n"
    " RZOUT: please consult ZEBRA manual for further details\n"
    " RZOUT: current RZ file cannot support > 64K records \n"
    "        or individual directories > 64K\n"
    " RZOUT: previous cycle(s) for this key (      12)  deleted\n"
    " RZOUT: please consult ZEBRA manual for further details\n";

// The library's lines in `out` (its messages start " RZ", their second
// lines with more blanks; every report line starts with one blank and a
// letter), and the report without them.
std::string library_lines(const std::string& out);
std::string without_library_lines(const std::string& out);

// bdtgen's inputs for one model and event sample, in `dir`.
void generate(const ScratchDir& dir, int seed, int trees, int nodes, int signal, int background);

// Every row of both ntuples of the file at `path` reads back, as many as a
// run of `trees` x `events` appends.
void expect_read_back_whole(const std::string& path, int32_t trees, int32_t events);

}  // namespace bdt::test
