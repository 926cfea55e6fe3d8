// bdteval_unsynced: the whole program with nothing made durable (no
// write-back started while the file is written, no sync of the file before
// its rename nor of the directory after), for timing what durability costs
// a whole run (bench/full_size_run.sh --unsynced). Never a program to run
// for results: a power cut can leave it an empty file.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "hbook/write_back.h"
#include "output/file_sync.h"

// Linked ahead of the libraries, so the program gets these.
namespace bdt {

int sync_file_data(int) { return 0; }
int sync_directory(const std::string&) { return 0; }

namespace hbook {
void start_write_back(int, off_t, size_t) {}
}  // namespace hbook

}  // namespace bdt
