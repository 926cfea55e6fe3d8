// bdteval_recording run in a folder, and what its log of HBOOK calls must
// show for a run that completes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {

struct Recorded {
  ProgramResult result;
  std::vector<std::string> calls;  // the log, one call (or run of calls) a line
};

// `writes`: BDTEVAL_HBOOK_WRITES for the stand-in ("": the file it should).
Recorded run_recorded(const ScratchDir& dir, const std::string& writes = "");

// `file` is the one the stand-in writes for a run of `planned_bytes`.
void expect_stand_in_file(const std::string& file, uint64_t planned_bytes);

// The inputs in the folder are all there is besides these names.
std::vector<std::string> files_besides_inputs(const ScratchDir& dir);

// A run that completed: HLIMIT, HCDIR, HROPEN of a temporary name with
// `option` and `iquest10` after the header report, both HBOOKN, the rows
// as the layout plan counts them, HCDIR, HROUT, HREND; and the file HROPEN
// was given took the name trelvander.ntp.
void expect_complete_sequence(const Recorded& r, const ScratchDir& dir, const char* option,
                              int32_t iquest10);

}  // namespace bdt::test
