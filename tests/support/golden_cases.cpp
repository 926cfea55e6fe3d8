/*
 * Collects the names of the entries directly under a root that contain expected.out, sorting them
 * because directory iteration has no specified order.
 */
#include "tests/support/golden_cases.h"

#include <algorithm>
#include <filesystem>

namespace bdt::test {

std::vector<std::string> golden_cases(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root))
    if (fs::exists(entry.path() / "expected.out"))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace bdt::test
