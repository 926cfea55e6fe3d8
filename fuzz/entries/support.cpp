/*
 * Turns input failures into InputRefused exceptions, which a caller can catch and carry on from,
 * while a broken invariant ends the process.
 */
#include "fuzz/entries/support.h"

#include <cstdio>
#include <cstdlib>

#include "input/input_failure.h"

namespace bdt::fuzz {

namespace {
void throw_refusal(const std::string& message) { throw InputRefused(message); }
void drop_warning(const std::string&) {}  // warnings leave the results as they are
std::string input_name;
}  // namespace

// A null name clears the stored one, and broken() then leaves out the input part.
void describe_input(const char* name) { input_name = name ? name : ""; }

void throw_on_input_failure() {
  set_input_failure_handler(throw_refusal);
  set_input_warning_handler(drop_warning);
}

void broken(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s%s%s\n", what,
               input_name.empty() ? "" : ", input ", input_name.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace bdt::fuzz
