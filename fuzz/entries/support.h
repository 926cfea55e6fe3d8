// Shared pieces of the fuzz entries.
#pragma once

#include <stdexcept>
#include <string>

#include "fuzz/entries/fuzz_entries.h"

namespace bdt::fuzz {

// An input failure, thrown by the handler the entries install instead of
// the program's print-and-exit.
class InputRefused : public std::runtime_error {
 public:
  explicit InputRefused(const std::string& message) : std::runtime_error(message) {}
};

void throw_on_input_failure();

inline void require(bool condition, const char* what) {
  if (!condition) [[unlikely]]
    broken(what);
}

}  // namespace bdt::fuzz
