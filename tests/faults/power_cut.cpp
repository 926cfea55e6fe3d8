// power_cut: runs a program in a folder of an ext4 file system and cuts the
// file system's power at a chosen moment of the run: the ext4 shutdown
// ioctl without flushing the journal, which leaves on the disk exactly
// what a power cut would (tests/faults/power_cut_test.sh remounts it and
// looks at what is left).
//
// usage: power_cut DIR MOMENT FILE_BYTES PROGRAM [ARGS...]
//   DIR         the folder the program runs in (on the file system cut)
//   MOMENT      writing   the temporary file holds some of FILE_BYTES
//               written   the temporary file holds FILE_BYTES (the sync
//                         and the rename to come)
//               renamed   the temporary file is gone: trelvander.ntp has
//                         just been replaced
//               ended     the program has exited
//               committed two seconds after it exited: the file system's
//                         journal has been committed since (mounted with
//                         commit=1), but not necessarily the file's data
// Prints "caught" or "missed" (the program ended before the moment was
// seen; the cut then follows its end) and the program's exit status.
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// From the kernel's fs/ext4/ext4.h, which no user header carries.
constexpr unsigned long kExt4Shutdown = _IOR('X', 125, uint32_t);
constexpr uint32_t kNoLogFlush = 0x2;  // EXT4_GOING_FLAGS_NOLOGFLUSH

// The size of the run's temporary file in `dir`, or -1 when there is none.
long long temporary_size(int dir) {
  const int fd = ::dup(dir);
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) return -1;
  ::rewinddir(d);
  long long size = -1;
  while (const dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, "trelvander.ntp.tmp-", 19) != 0) continue;
    struct stat st {};
    if (::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) size = st.st_size;
    break;
  }
  ::closedir(d);
  return size;
}

bool moment_reached(const std::string& moment, int dir, long long bytes, bool& seen_temporary) {
  const long long size = temporary_size(dir);
  if (size >= 0) seen_temporary = true;
  if (moment == "writing") return size > 0 && size < bytes;
  if (moment == "written") return size == bytes;
  if (moment == "renamed") return seen_temporary && size < 0;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: power_cut DIR MOMENT FILE_BYTES PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const std::string moment = argv[2];
  if (moment != "writing" && moment != "written" && moment != "renamed" && moment != "ended" &&
      moment != "committed") {
    std::fprintf(stderr, "power_cut: unknown moment %s\n", argv[2]);
    return 2;
  }
  const bool ended_moment = moment == "ended" || moment == "committed";
  const long long bytes = std::atoll(argv[3]);
  const int dir = ::open(argv[1], O_RDONLY | O_DIRECTORY);
  if (dir < 0) {
    std::fprintf(stderr, "power_cut: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::fchdir(dir) != 0) _exit(127);
    ::execvp(argv[4], argv + 4);
    _exit(127);
  }
  bool caught = false, seen_temporary = false;
  int status = 0;
  bool ended = false;
  while (!caught && !ended) {
    caught = moment_reached(moment, dir, bytes, seen_temporary);
    if (!caught) ended = ::waitpid(child, &status, WNOHANG) == child;
  }
  if (moment == "committed") ::sleep(2);
  uint32_t flags = kNoLogFlush;
  if (::ioctl(dir, kExt4Shutdown, &flags) != 0) {
    std::fprintf(stderr, "power_cut: shutdown ioctl on %s: %s\n", argv[1], std::strerror(errno));
    if (!ended) ::waitpid(child, &status, 0);
    return 2;
  }
  if (!ended) ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%s %d\n", caught || ended_moment ? "caught" : "missed", code);
  return 0;
}
