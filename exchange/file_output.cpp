/*
 * Replaces a file through a temporary one: create, set permissions, write, flush, close, rename.
 * Each failing step after creation removes the temporary file and throws.
 */
#include "exchange/file_output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace bdt::exchange {
namespace {

// The error number is passed in because clean-up calls may change errno.
[[noreturn]] void fail(const std::string& path, const char* doing, int error) {
  throw std::runtime_error("cannot " + std::string(doing) + " " + path + ": " +
                           std::strerror(error));
}

}  // namespace

void write_whole_file(const std::string& path, std::string_view text) {
  std::string pattern = path + ".tmp-XXXXXX";
  // mkstemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) fail(path, "create a temporary file beside", errno);
  const std::string temporary(name.data());
  auto give_up = [&](const char* doing) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    fail(path, doing, error);
  };
  // The new file gets the permissions a plain create would give it.
  const mode_t mask = umask(0);
  // umask can be read only by setting it, so the old mask goes straight back.
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) give_up("set the permissions of");
  // A write may take only part of the text.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) give_up("write");
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) give_up("write");
  // give_up would close the descriptor a second time.
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    fail(path, "write", error);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    fail(path, "replace", error);
  }
}

}  // namespace bdt::exchange
