// Files a tool writes whole, such as a figure or a generated input file.
// Each is written under a temporary name beside its target (the target's
// name, ".tmp-" and six random characters, created exclusively), every
// write, the sync and the close checked, and only then renamed over the
// target: the target is the complete new file or what it was before, never
// a cut one. A target that is a symbolic link stays one (the file it leads
// to is replaced); one that is not a regular file (a device) is written in
// place. A replaced file keeps its permissions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/text/output_sink.h"

namespace bdt::text {

struct WholeFile {
  std::string path;
  std::string_view bytes;
};

// Writes every file under its temporary name first, then renames them one
// after the other, so a failure to write any of them (a full disk, a folder
// that cannot be written) replaces none. Throws WriteError "cannot write
// PATH: REASON"; no temporary file is left behind.
void write_whole_files(const std::vector<WholeFile>& files);

inline void write_whole_file(const std::string& path, std::string_view bytes) {
  write_whole_files({{path, bytes}});
}

}  // namespace bdt::text
