// The status query for builds linked against a real packlib: the library
// reports its own troubles on stdout and nothing to the program.
#include "hbook_api/hbook_status.h"

bool hbook_layer_failed() { return false; }
