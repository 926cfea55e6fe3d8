// The ntuple file is never written in place. The run writes its file under
// a temporary name in the directory the file lives in, and renames it over
// the old one only once the library has written it completely; whatever
// ends a run earlier leaves the previous file as it was, and removes the
// temporary file (output/temporary_cleanup.h). The new file's data reaches
// the disk before the rename and the directory after it, so that a power
// cut leaves the previous file or the new one (output/file_sync.h).
//
// A symbolic link stays one: the file it leads to is replaced. A name that
// leads to something other than a regular file or nothing (a device such as
// /dev/null) is written in place, as there is no file to keep; but a named
// pipe or a socket is refused, as is an append-only directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bdt {

// Creates the file that will replace `final_name` (an exclusive create,
// under a fresh random name of lower-case letters and digits) and returns
// the name the HBOOK library is to open it under (library_file_name.h).
// When it cannot be created, one line on standard error says why and the
// run writes its file into /dev/null; finish_replacement() then says so.
//
// The file's disk blocks for `planned_bytes` are reserved at once where the
// file system can (its size stays 0): writing into reserved blocks spares
// the file system its block accounting page by page. What the run did not
// write is given back before the rename.
std::string begin_replacement(const std::string& final_name, uint64_t planned_bytes = 0);

// What is wrong with the new file, read through its descriptor `fd` and
// named `name` in the message; empty when it is the run's file.
using ReplacementCheck = std::function<std::string(int fd, const std::string& name)>;

// After the file is closed and the report is out: renames it over the final
// name when the library wrote it completely (`written`) and `check` finds
// nothing wrong with it, as the run's last act, or removes it (a fault
// found is one line on standard error). Returns false when the final name
// was not given the new file (or its directory could not be synced after
// the rename).
bool finish_replacement(bool written, const ReplacementCheck& check = nullptr);

}  // namespace bdt
