// The run: clear the state, read the events and the model of tree set 1,
// report the header, open the ntuple file, score, close the file.
#pragma once

namespace bdt {

inline constexpr int kNtupleFileFailureStatus = 2;
// The status main gives a run whose report did not reach standard output.
inline constexpr int kOutputFailureStatus = kNtupleFileFailureStatus;

// Returns the exit status: 0, or kNtupleFileFailureStatus when the ntuple
// file could not be written. Input failures end the process earlier, before
// any file is created.
int run_driver();

// The four header lines of tree set k.
void print_header_report(int k);

}  // namespace bdt
