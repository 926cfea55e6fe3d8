// hbook_layer.h for builds linked against a real packlib: the library
// reports its own troubles on stdout and nothing to the program.
#include "hbook/hbook_layer.h"

bool hbook_layer_failed() { return false; }
void hbook_layer_reset() {}
