// The reference cases a test runs the program on.
#pragma once

#include <string>
#include <vector>

namespace bdt::test {

// The names of the folders under `root` that hold an expected.out (a run's
// reference report), sorted.
std::vector<std::string> golden_cases(const std::string& root);

}  // namespace bdt::test
