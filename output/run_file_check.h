// The check before the rename: is the file the HBOOK library closed the one
// this run planned? A library that wrote its file elsewhere (under another
// name) or not at all leaves the temporary file empty or short, and such a
// file must never replace the previous run's.
#pragma once

#include <string>

#include "output/ntuple_file_plan.h"

namespace bdt {

// What is wrong with the file read through `fd` (named `name` in the
// message) as the file of a run planned as `plan`: its size must be the
// planned one, and its first two records an RZ file's lock record and the
// header of its top directory in the planned layout. Empty when nothing is.
std::string run_file_fault(int fd, const std::string& name, const RunFilePlan& plan);

}  // namespace bdt
