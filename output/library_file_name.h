// The name under which the HBOOK library is asked to open the run's file.
//
// The real library does not open a name as it is given: RZOPEN lower-cases
// it (A-Z only) and keeps its first 255 characters, Fortran drops trailing
// blanks. A name it would change makes it create another file than the one
// the program made, so such a name is handed over as the path of the file's
// open descriptor, which it keeps as it is.
#pragma once

#include <string>

namespace bdt {

// The name the library opens when it is given `name`.
std::string name_the_library_opens(const std::string& name);

// `path`, when the library opens it as it is; otherwise the descriptor
// path of `fd` (the file `path` names, open), where the system has one.
// Empty when neither leads the library to the file.
std::string name_for_the_library(const std::string& path, int fd);

}  // namespace bdt
