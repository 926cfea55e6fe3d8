/*
 * Flushes a file's data or a directory to the disk, retrying when a signal interrupts the call.
 */
#include "output/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace bdt {

int sync_file_data(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Holds the fsync failure, since close() below may overwrite errno.
  int error = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != ENOTSUP) error = errno;
    break;
  }
  ::close(fd);
  return error;
}

}  // namespace bdt
