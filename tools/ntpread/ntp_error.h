// The one error type of the reader: every problem found in a file (or in
// reading it) ends up as an ntp::Error whose message says what was wrong and
// where, e.g. "directory word 30 (LE) is 4096, expected 2 records x 1024".
#pragma once

#include <stdexcept>
#include <string>

namespace bdt::ntp {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace bdt::ntp
