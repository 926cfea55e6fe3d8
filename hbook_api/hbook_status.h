// What the program can ask its HBOOK backend beyond the HBOOK calls.
#pragma once

// True once creating, writing or closing the ntuple file has failed in the
// current run (a run starts at HLIMIT). The calls themselves keep being
// accepted, as HBOOK's are, so the program finishes its run and uses this
// for its exit status. The bundled layer (hbook/) answers it; with a real
// packlib, packlib_status.cpp does.
bool hbook_layer_failed();
