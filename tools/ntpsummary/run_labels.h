// Names for runs compared side by side. Every run writes trelvander.ntp, so
// the file name alone rarely tells runs apart: the default label is the file
// name when those differ, else the name of the file's folder, else the path
// as given.
#pragma once

#include <string>
#include <vector>

namespace bdt::summary {

// One label per path; `given` labels (from --label) take the first places.
std::vector<std::string> run_labels(const std::vector<std::string>& paths,
                                    const std::vector<std::string>& given = {});

// "folder/file" for headings: the file with the name of its folder (of the
// absolute path, so a file in the current directory still has one).
std::string run_display_name(const std::string& path);

}  // namespace bdt::summary
