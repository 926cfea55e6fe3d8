// Starting the write-back of data just written, so that the disk works
// while the run goes on and the sync that ends the run has little left to
// wait for.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace bdt::hbook {

// Asks the system to start writing `bytes` at `offset` of the regular file
// `fd` to the disk, without waiting for it. Advice only: a system that
// does not take it changes nothing but speed.
void start_write_back(int fd, off_t offset, size_t bytes);

}  // namespace bdt::hbook
