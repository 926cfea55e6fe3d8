// The layer table as README.md writes it, under "## Layout of the source":
// one row per folder, lowest first, its third column the folders it uses
// ("—" for none). Rows whose third column is empty or "anything" (build
// support, tests, fixtures) are not layers.
#pragma once

#include <string>
#include <vector>

#include "tests/layout/include_layers.h"

namespace bdt::test {

struct ReadmeLayers {
  std::vector<FolderLayer> layers;
  std::vector<std::string> faults;  // rows that could not be read, one line each
};

ReadmeLayers readme_layers(const std::string& markdown);

}  // namespace bdt::test
