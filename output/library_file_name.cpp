/*
 * Works out which name the library would really open, and falls back on the descriptor's /proc
 * path when that differs from the given one.
 */
#include "output/library_file_name.h"

#include <unistd.h>

namespace bdt {

namespace {

constexpr size_t kLongestName = 255;  // RZOPEN's file name field

}  // namespace

std::string name_the_library_opens(const std::string& name) {
  // Cut before trimming, so that blanks the cut leaves at the end go too.
  std::string opened = name.substr(0, kLongestName);
  while (!opened.empty() && opened.back() == ' ') opened.pop_back();
  for (char& c : opened)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return opened;
}

std::string name_for_the_library(const std::string& path, int fd) {
  if (name_the_library_opens(path) == path) return path;
  std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
  if (fd >= 0 && ::access(by_descriptor.c_str(), W_OK) == 0) return by_descriptor;
  return "";
}

}  // namespace bdt
