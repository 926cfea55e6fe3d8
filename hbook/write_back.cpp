/*
 * Passes the range to sync_file_range where its write flag is defined, ignoring the result;
 * elsewhere does nothing.
 */
#include "hbook/write_back.h"

#include <fcntl.h>

namespace bdt::hbook {

void start_write_back(int fd, off_t offset, size_t bytes) {
#ifdef SYNC_FILE_RANGE_WRITE
  (void)::sync_file_range(fd, offset, static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)bytes;
#endif
}

}  // namespace bdt::hbook
