// Runs a program to completion in a given directory, capturing its output.
#pragma once

#include <string>
#include <vector>

namespace bdt::test {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// argv[0] is the program path; `env` entries ("NAME=value") are added to
// the environment of the child only. An empty `dir` leaves the child in the
// current directory. `input`, when given, names the file (relative to the
// caller's directory) opened as the child's standard input; otherwise the
// child shares the caller's.
ProgramResult run_program(const std::vector<std::string>& argv, const std::string& dir,
                          const std::vector<std::string>& env = {}, const std::string& input = {});

}  // namespace bdt::test
