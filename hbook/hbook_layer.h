// What the program can ask the bundled HBOOK layer beyond the HBOOK calls.
#pragma once

// True once creating, writing or closing the ntuple file has failed in the
// current run (a run starts at HLIMIT). The calls themselves keep being
// accepted, as HBOOK's are, so the program finishes its run and uses this
// for its exit status.
bool hbook_layer_failed();

// Forgets everything about the current run (open file, bookings, failure
// flag) without writing anything, so that tests can start over after a run
// they abandoned halfway. The program never needs it.
void hbook_layer_reset();
