// A failure of a parser: the message the program prints for it (naming the
// file, the line, the field and the text found), carried to the caller,
// which ends the run with it or hands it on.
#pragma once

#include <stdexcept>
#include <string>

namespace bdt {

class InputError : public std::runtime_error {
 public:
  explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace bdt
