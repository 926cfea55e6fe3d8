/*
 * Compares the quoted includes of a source tree with a table of folders and returns each breach as
 * a line of text, or an empty list when there is none. The table's own order is checked first;
 * then each candidate folder found on disk is either scanned against its row or, if it is neither
 * listed nor outside but holds sources, reported as a whole. Folder names are compared as text,
 * relative to the root and without a closing slash, so the table and the outside list must be
 * written that way. Directory listings are sorted, which keeps the order of the faults the same
 * from run to run.
 */
#include "tests/layout/include_layers.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace bdt::test {
namespace {

namespace fs = std::filesystem;

bool is_source(const fs::path& file) {
  // The comparison is exact, so an extension in capitals does not count as a source.
  static const std::string extensions[] = {".h", ".hpp", ".c", ".cc", ".cpp"};
  return std::ranges::find(extensions, file.extension().string()) != std::end(extensions);
}

bool skipped(const fs::path& dir) {
  // CMake writes CMakeCache.txt at the top of a build tree, so build folders are recognised
  // whatever their name.
  return dir.filename().string().starts_with(".") || fs::exists(dir / "CMakeCache.txt");
}

bool contains(std::span<const std::string> names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

// The listed folder a path lies in, the longest match; nullptr if none.
const FolderLayer* folder_of(const std::string& path, std::span<const FolderLayer> table) {
  const FolderLayer* found = nullptr;
  for (const FolderLayer& layer : table) {
    // The added slash keeps "lowest/a.h" out of a folder "low". If both "tools" and "tools/x" were
    // listed, "tools/x/a.h" would belong to the longer one, wherever the two stand in the table.
    const bool inside = path.starts_with(layer.folder + "/");
    if (inside && (!found || layer.folder.size() > found->folder.size())) found = &layer;
  }
  return found;
}

std::vector<fs::path> sources_under(const fs::path& dir) {
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    // This has to come before the increment, which is the step that would enter the directory. The
    // starting folder itself is not tested here; candidate_folders has already done that.
    if (it->is_directory() && skipped(it->path())) it.disable_recursion_pending();
    if (it->is_regular_file() && is_source(it->path())) files.push_back(it->path());
  }
  std::ranges::sort(files);
  return files;
}

// Top-level folders and those under tools/, as paths relative to the root.
std::vector<std::string> candidate_folders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory() || skipped(entry.path())) continue;
    const std::string name = entry.path().filename().string();
    // The folder tools is no candidate itself: each tool below it is one, named like "tools/x", so
    // that the tools can have separate rows.
    if (name != "tools") {
      folders.push_back(name);
      continue;
    }
    for (const auto& tool : fs::directory_iterator(entry.path()))
      if (tool.is_directory() && !skipped(tool.path()))
        folders.push_back("tools/" + tool.path().filename().string());
  }
  std::ranges::sort(folders);
  return folders;
}

void check_table(std::span<const FolderLayer> table, std::vector<std::string>& faults) {
  for (size_t i = 0; i < table.size(); ++i) {
    for (const std::string& used : table[i].uses) {
      // Only the rows before this one count as below it, so the first row may use nothing and no
      // row may list itself. A table that passes cannot contain a cycle.
      const auto below = table.first(i);
      if (std::ranges::none_of(below, [&](const FolderLayer& l) { return l.folder == used; }))
        faults.push_back("table: " + table[i].folder + " uses " + used +
                         ", which is not listed below it");
    }
  }
}

// The layer must be an element of the same table, not a copy, because it is compared by address
// with what folder_of returns.
void check_includes(const fs::path& root, const FolderLayer& layer,
                    std::span<const FolderLayer> table, std::span<const std::string> outside,
                    std::vector<std::string>& faults) {
  // Includes in angle brackets do not match, nor does a directive behind "//", since only blanks
  // may precede the "#". The capture is the path between the quotes.
  static const std::regex quoted_include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const fs::path& file : sources_under(root / layer.folder)) {
    std::ifstream in(file);
    std::string line;
    // The count is raised in the loop header, so lines left by continue are counted too.
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, quoted_include)) continue;
      const std::string included = match[1];
      if (included.find('/') == std::string::npos) continue;  // beside the including file
      const std::string where = fs::relative(file, root).string() + ":" + std::to_string(number) +
                                ": includes \"" + included + "\"";
      // The folder is read from the include's text alone; the named file need not exist. An
      // include of the layer's own folder is accepted without the row having to list itself.
      const FolderLayer* target = folder_of(included, table);
      if (!target) {
        // The outside list holds top-level names, so "tests/support/x.h" is looked up as "tests".
        // Both outcomes are faults and differ only in the message.
        const std::string top = included.substr(0, included.find('/'));
        faults.push_back(where + (contains(outside, top) ? ", from outside the program's folders"
                                                         : ", of no folder in the table"));
      } else if (target != &layer && !contains(layer.uses, target->folder)) {
        faults.push_back(where + " of " + target->folder + ", which " + layer.folder +
                         " does not use");
      }
    }
  }
}

}  // namespace

std::vector<std::string> include_layer_faults(const fs::path& root,
                                              std::span<const FolderLayer> table,
                                              std::span<const std::string> outside) {
  std::vector<std::string> faults;
  check_table(table, faults);
  // The loop follows the folders on disk, so a row whose folder does not exist is not reported.
  for (const std::string& folder : candidate_folders(root)) {
    const auto layer = std::ranges::find(table, folder, &FolderLayer::folder);
    if (layer != table.end()) {
      check_includes(root, *layer, table, outside, faults);
    } else if (!contains(outside, folder) && !sources_under(root / folder).empty()) {
      // Folders without sources, such as one of templates, need no row.
      faults.push_back(folder + "/ holds sources but is in no layer of the table");
    }
  }
  return faults;
}

}  // namespace bdt::test
