// What a power cut must not take back once the run has replaced its file:
// the new file's data is on the disk before the rename (or the rename may
// reach the disk first, leading to a file of zeros), and the directory
// holding the new name is on the disk after it.
#pragma once

#include <string>

namespace bdt {

// The data of the open file `fd` (and the size that finds it) on the disk.
// Returns 0, or the errno of the failure.
int sync_file_data(int fd);

// The entries of directory `directory` on the disk. Returns 0, or the errno
// of the failure; a file system that has no such sync counts as done.
int sync_directory(const std::string& directory);

}  // namespace bdt
