// What tests can ask the bundled HBOOK layer beyond the HBOOK calls and the
// status query of hbook_api/hbook_status.h.
#pragma once

// Forgets everything about the current run (open file, bookings, failure
// flag) without writing anything, so that tests can start over after a run
// they abandoned halfway. The program never needs it.
void hbook_layer_reset();
