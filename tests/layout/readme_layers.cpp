/*
 * Walks the README line by line, keeps only the table in the layout section, and turns its rows
 * into layers in the order they stand. Each row is cut into cells, and the first and third cells
 * are then parsed as lists of backticked folders. A row that cannot be read becomes a fault
 * carrying its line number and the scan goes on, so one pass gathers them all.
 */
#include "tests/layout/readme_layers.h"

#include <optional>
#include <regex>
#include <sstream>
#include <string_view>

namespace bdt::test {
namespace {

constexpr std::string_view kSection = "## Layout of the source";

// The caller must pass a row that starts with a bar, which is dropped here. A cell is stored when
// its closing bar arrives, so "| a | b |" gives {"a", "b"}, and a row without the last bar comes
// out one cell short.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::string cell;
  for (char c : row.substr(1)) {
    if (c == '|') {
      const auto first = cell.find_first_not_of(' ');
      const auto last = cell.find_last_not_of(' ');
      out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      cell.clear();
    } else {
      cell += c;
    }
  }
  return out;
}

// "`a/`, `b/c/`" as {"a", "b/c"}; nullopt unless the cell is just such a list.
std::optional<std::vector<std::string>> folder_list(const std::string& cell) {
  static const std::regex kList(R"(`[a-z0-9_/]+/`(, `[a-z0-9_/]+/`)*)");
  if (!std::regex_match(cell, kList)) return std::nullopt;
  std::vector<std::string> folders;
  static const std::regex kFolder(R"(`([a-z0-9_/]+)/`)");
  for (std::sregex_iterator it(cell.begin(), cell.end(), kFolder), end; it != end; ++it)
    folders.push_back((*it)[1]);
  return folders;
}

}  // namespace

ReadmeLayers readme_layers(const std::string& markdown) {
  ReadmeLayers table;
  std::istringstream lines(markdown);
  std::string line;
  int number = 0;
  bool in_section = false, in_table = false;
  while (std::getline(lines, line)) {
    ++number;
    // Another "## " heading closes the section, while a "### " one leaves it open. The match is
    // exact, so even a trailing space hides the section.
    if (line.starts_with("## ")) in_section = line == kSection;
    if (!in_section) continue;
    if (!line.starts_with("|")) {
      if (in_table) break;  // the table has ended
      continue;
    }
    in_table = true;
    const std::vector<std::string> row = cells(line);
    if (row.size() != 3) {
      table.faults.push_back("README.md:" + std::to_string(number) + ": not three columns");
      continue;
    }
    if (row[0] == "folder" || row[0].starts_with("---")) continue;  // the header
    if (row[2].empty() || row[2] == "anything") continue;           // not a layer
    const auto folder = folder_list(row[0]);
    // A dash is a layer that uses nothing; an empty cell was skipped above as no layer at all.
    const auto uses = row[2] == "—" ? std::vector<std::string>{} : folder_list(row[2]);
    if (!folder || folder->size() != 1 || !uses) {
      table.faults.push_back("README.md:" + std::to_string(number) +
                             ": expected `folder/` | what | `folder/`, ... or —");
      continue;
    }
    table.layers.push_back({folder->front(), *uses});
  }
  // Without this a renamed heading would yield an empty table and no fault.
  if (table.layers.empty() && table.faults.empty())
    table.faults.push_back("README.md: no layer table under \"" + std::string(kSection) + "\"");
  return table;
}

}  // namespace bdt::test
