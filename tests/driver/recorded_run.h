// bdteval_recording run in a folder, and what its log of HBOOK calls must
// show for a run that completes.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {

struct Recorded {
  ProgramResult result;
  std::vector<std::string> calls;  // the log, one call (or run of calls) a line
};

Recorded run_recorded(const ScratchDir& dir);

// The inputs in the folder are all there is besides these names.
std::vector<std::string> files_besides_inputs(const ScratchDir& dir);

// A run that completed: HLIMIT, HCDIR, HROPEN of a temporary name with
// `option` and `iquest10` after the header report, both HBOOKN, the rows
// as the layout plan counts them, HCDIR, HROUT, HREND; and the file HROPEN
// was given took the name trelvander.ntp.
void expect_complete_sequence(const Recorded& r, const ScratchDir& dir, const char* option,
                              int32_t iquest10);

}  // namespace bdt::test
