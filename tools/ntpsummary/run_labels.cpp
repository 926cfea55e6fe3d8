/*
 * Builds display labels by trying file names first, then folder names, and comparing each whole
 * set for repeats. Folder names come from path text made absolute, without requiring the file to
 * exist.
 */
#include "tools/ntpsummary/run_labels.h"

#include <filesystem>
#include <set>

namespace bdt::summary {
namespace {
namespace fs = std::filesystem;

std::string folder_name(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) absolute = fs::path(path);
  // Normalising resolves dots textually, so runs/a/../b/x.ntp yields b.
  const std::string name = absolute.lexically_normal().parent_path().filename().string();
  // A file directly under the root has a parent with no filename.
  return name.empty() ? "/" : name;
}

bool all_distinct(const std::vector<std::string>& names) {
  return std::set<std::string>(names.begin(), names.end()).size() == names.size();
}

}  // namespace

std::vector<std::string> run_labels(const std::vector<std::string>& paths,
                                    const std::vector<std::string>& given) {
  std::vector<std::string> files, folders;
  for (const std::string& p : paths) {
    files.push_back(fs::path(p).filename().string());
    folders.push_back(folder_name(p));
  }
  // One style serves the whole list: a/x.ntp and b/x.ntp become a and b, but r/a/x.ntp and
  // s/a/x.ntp keep their full paths.
  std::vector<std::string> labels = all_distinct(files)     ? files
                                    : all_distinct(folders) ? folders
                                                            : paths;
  for (std::size_t i = 0; i < given.size() && i < labels.size(); ++i) labels[i] = given[i];
  return labels;
}

std::string run_display_name(const std::string& path) {
  return folder_name(path) + "/" + fs::path(path).filename().string();
}

}  // namespace bdt::summary
