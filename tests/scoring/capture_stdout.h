// Runs a piece of code with standard output sent to a temporary file and
// returns what it printed.
#pragma once

#include <functional>
#include <string>

namespace bdt::test {

std::string capture_stdout(const std::function<void()>& body);

}  // namespace bdt::test
