// Checks the quoted includes of a source tree against a table of folder
// layers: each folder may include from itself and from the folders it
// declares, and it may declare only folders listed before it, so the
// table's order is the layering and no cycle can pass.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace bdt::test {

struct FolderLayer {
  std::string folder;             // relative to the tree's root, e.g. "tools/ntpread"
  std::vector<std::string> uses;  // folders it may include from
};

// Everything the table and the tree break, one line each:
// - a folder declaring one that is not listed before it;
// - a top-level folder, or one under tools/, that holds C or C++ sources
//   but is neither in the table nor among `outside` (tests, benchmarks...);
//   build trees (holding a CMakeCache.txt) and hidden folders are skipped;
// - an `#include "..."` in a listed folder that names a folder it may not
//   use, or none of the table's folders.
std::vector<std::string> include_layer_faults(const std::filesystem::path& root,
                                              std::span<const FolderLayer> table,
                                              std::span<const std::string> outside);

}  // namespace bdt::test
