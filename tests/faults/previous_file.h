// Helpers of the tests that a run replaces trelvander.ntp only with a
// complete file: a previous result to keep, what else a run left behind.
#pragma once

#include <time.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bdt::test {

inline constexpr const char* kNtuple = "trelvander.ntp";
// A temporary file's name, as an extended regular expression.
inline constexpr const char* kTemporaryName = "trelvander\\.ntp\\.tmp-[A-Za-z0-9]{6}";

// Names in the folder besides the inputs and the ntuple file.
std::vector<std::string> left_over(const std::string& dir);

// A previous result with a recognisable content, and its modification time.
struct PreviousFile {
  std::string bytes;
  struct timespec modified {};

  explicit PreviousFile(const std::string& path);
  void expect_untouched(const std::string& path) const;
};

// (ID, entries) of every ntuple in the file.
std::vector<std::pair<int32_t, uint64_t>> listing(const std::string& path);

// The file at `path` is the complete file of the example run.
void expect_example_file(const std::string& path);

}  // namespace bdt::test
