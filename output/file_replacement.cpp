#include "output/file_replacement.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "output/file_sync.h"
#include "output/library_file_name.h"
#include "output/temporary_cleanup.h"

namespace bdt {

namespace {

constexpr int kMaxLinksFollowed = 40;  // as the kernel does, before ELOOP
constexpr const char* kTemporaryInfix = ".tmp-";
// Lower-case letters and digits only: the HBOOK library lower-cases the
// name it is given, so a mixed-case name would send it to another file.
constexpr char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomCharacters = 6;
constexpr int kCreateAttempts = 1000;  // names already taken are skipped

// The replacement in progress.
struct Replacement {
  enum class Mode { kNone, kTemporary, kInPlace, kNowhere } mode = Mode::kNone;
  std::string final_name;  // as the program names it, for messages
  std::string target;      // the file the final name leads to
  int fd = -1;             // the temporary file, open while the run writes it
  uint64_t reserved = 0;   // bytes of disk blocks reserved for it
  struct stat created {};
  std::string library_name;  // the name the HBOOK library is given for the file
};
Replacement replacement;
char temporary_path[4096];

void report(const std::string& what, int error) {
  std::fprintf(stderr, "bdteval: %s: %s\n", what.c_str(), std::strerror(error));
}

// The file `path` finally leads to, following symbolic links (ELOOP when
// they do not end).
std::string follow_links(const std::string& name, int& error) {
  namespace fs = std::filesystem;
  error = 0;
  fs::path path(name);
  for (int hops = 0; hops <= kMaxLinksFollowed; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path.string();
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return path.string();
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  error = ELOOP;
  return path.string();
}

// The new file gets the mode the old one has, or the one a fresh file of
// the library would get.
mode_t mode_for(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Reserves the blocks of the first `bytes` bytes of the empty file `fd`,
// keeping its size 0; returns the bytes reserved. Where the file system
// has no such reservation, or the disk has no room, nothing is reserved and
// the writes say what they meet.
uint64_t reserve_blocks(int fd, uint64_t bytes) {
#ifdef FALLOC_FL_KEEP_SIZE
  if (bytes > 0 && bytes <= static_cast<uint64_t>(INT64_MAX) &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0)
    return bytes;
#else
  (void)fd;
  (void)bytes;
#endif
  return 0;
}

// Gives back the reserved blocks beyond the end of what was written
// (truncating a file to its own size frees the blocks past its end).
void release_unwritten_blocks(int fd, uint64_t reserved) {
  struct stat st {};
  if (reserved > 0 && ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) < reserved)
    (void)::ftruncate(fd, st.st_size);
}

// Six random name characters in place of the last six of `path`.
void randomise_name_end(char* path, size_t length) {
  unsigned char bytes[kRandomCharacters] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source: the clock and the process, which only have to differ
    // from the names tried before.
    static uint64_t state =
        static_cast<uint64_t>(std::time(nullptr)) ^ static_cast<uint64_t>(::getpid()) << 32;
    for (unsigned char& b : bytes) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<unsigned char>(state >> 56);
    }
  }
  constexpr size_t choices = sizeof kNameCharacters - 1;
  for (int i = 0; i < kRandomCharacters; ++i)
    path[length - kRandomCharacters + static_cast<size_t>(i)] = kNameCharacters[bytes[i] % choices];
}

// Creates a new file under `path` with its last six characters replaced by
// random ones (exclusively: a name already taken is never opened), and
// returns its descriptor, or -1 with errno set.
int create_exclusively(char* path) {
  const size_t length = std::strlen(path);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    randomise_name_end(path, length);
    const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string nowhere(const std::string& what, int error) {
  report(what, error);
  replacement.mode = Replacement::Mode::kNowhere;
  return "/dev/null";
}

// The same, with the reason in words.
std::string nowhere_because(const std::string& what) {
  std::fprintf(stderr, "bdteval: %s\n", what.c_str());
  replacement.mode = Replacement::Mode::kNowhere;
  return "/dev/null";
}

// The directory that holds `target`, as a user would look for it.
std::string directory_of(const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::path(target).parent_path();
  if (dir.empty()) dir = ".";
  fs::path shown = fs::absolute(dir, ec).lexically_normal();
  if (ec) return dir.string();
  if (shown.has_relative_path() && !shown.has_filename()) shown = shown.parent_path();  // "dir/"
  return shown.string();
}

// Whether `dir` is append-only (chattr +a): a file can be made there, but
// no name in it can be renamed over or removed, so a file made there could
// never take the final name.
bool append_only(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool yes = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  ::close(fd);
  return yes;
}

// Why the temporary file could not be made, in the words a user acts on.
std::string cannot_create(const std::string& pattern, int error) {
  const std::string& name = replacement.final_name;
  const std::string dir = directory_of(replacement.target);
  if (error == EACCES)
    return "cannot write " + name + ": no permission to create a file in " + dir +
           " (the run writes its file there first: it needs write permission on the directory)";
  if (error == EROFS) return "cannot write " + name + ": " + dir + " is on a read-only file system";
  return name + ": cannot create " + pattern + ": " + std::strerror(error);
}

// Removes the temporary file; where its directory does not let it go, it
// is emptied (its disk space given back) and named on standard error.
void remove_or_empty_temporary(int fd) {
  const int error = remove_temporary();
  if (error == 0) return;
  const bool emptied = fd >= 0 && ::ftruncate(fd, 0) == 0;
  std::fprintf(stderr, "bdteval: cannot remove %s: %s; it is left behind%s\n", temporary_path,
               std::strerror(error), emptied ? ", emptied" : "");
}

// The temporary file, complete and closed by the library, takes the final
// name: its data on the disk first, then the rename as the run's last act,
// then the directory on the disk.
bool rename_over_target(Replacement& r) {
  release_unwritten_blocks(r.fd, r.reserved);
  ::fchmod(r.fd, mode_for(r.target));
  if (const int error = sync_file_data(r.fd); error != 0) {
    report("cannot write " + r.final_name + " (" + temporary_path + ") to the disk", error);
    return false;
  }
  const std::string directory = directory_of(r.target);  // nothing allocated after the rename
  if (!begin_last_act()) return false;
  if (::rename(temporary_path, r.target.c_str()) != 0) {
    report("cannot replace " + r.final_name, errno);
    end_last_act(false);
    return false;
  }
  forget_temporary();
  end_last_act(true);
  if (const int error = sync_directory(directory); error != 0) {
    report(r.final_name + " was replaced, but its directory could not be written to the disk",
           error);
    return false;
  }
  return true;
}

}  // namespace

std::string begin_replacement(const std::string& final_name, uint64_t planned_bytes) {
  replacement = Replacement{};
  replacement.final_name = final_name;
  int error = 0;
  replacement.target = follow_links(final_name, error);
  if (error != 0) return nowhere("cannot write " + final_name, error);
  struct stat st {};
  if (::stat(replacement.target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return nowhere("cannot write " + final_name, EISDIR);
    // The file is written with seeks: a pipe or a socket cannot take it,
    // and opening a pipe could wait for a reader for ever.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
      return nowhere_because("cannot write " + final_name + ": it is a " +
                             (S_ISFIFO(st.st_mode) ? "named pipe" : "socket") +
                             ", and the file is written with seeks: it must be a regular file");
    if (!S_ISREG(st.st_mode)) {
      replacement.mode = Replacement::Mode::kInPlace;
      return final_name;
    }
  }
  if (append_only(directory_of(replacement.target)))
    return nowhere_because("cannot write " + final_name + ": " + directory_of(replacement.target) +
                           " is append-only (chattr +a): a file made there cannot be renamed "
                           "to " +
                           final_name);
  const std::string pattern =
      replacement.target + kTemporaryInfix + std::string(kRandomCharacters, 'X');
  if (pattern.size() >= sizeof temporary_path)
    return nowhere("cannot write " + final_name, ENAMETOOLONG);
  std::memcpy(temporary_path, pattern.c_str(), pattern.size() + 1);
  // Made with the creator's permissions only (0600) while it is written;
  // the mode of the file it replaces is given to it before the rename.
  int fd = -1, create_error = 0;
  {
    const EndingSignalsHeld held;  // a file made is a file remembered
    fd = create_exclusively(temporary_path);
    create_error = errno;
    if (fd >= 0 && !remember_temporary(temporary_path)) {  // too long to keep
      ::unlink(temporary_path);
      ::close(fd);
      return nowhere("cannot write " + final_name, ENAMETOOLONG);
    }
  }
  if (fd < 0) return nowhere_because(cannot_create(pattern, create_error));
  ::fstat(fd, &replacement.created);
  replacement.fd = fd;
  replacement.mode = Replacement::Mode::kTemporary;
  replacement.reserved = reserve_blocks(fd, planned_bytes);
  replacement.library_name = name_for_the_library(temporary_path, fd);
  if (replacement.library_name.empty()) {
    // The library would make another file than this one, under another name.
    std::fprintf(stderr, "bdteval: cannot write %s: the HBOOK library cannot open %s by its name\n",
                 final_name.c_str(), temporary_path);
    remove_or_empty_temporary(fd);
    ::close(fd);
    replacement.fd = -1;
    replacement.mode = Replacement::Mode::kNowhere;
    return "/dev/null";
  }
  return replacement.library_name;
}

bool finish_replacement(bool written, const ReplacementCheck& check) {
  Replacement& r = replacement;
  const Replacement::Mode mode = r.mode;
  r.mode = Replacement::Mode::kNone;
  switch (mode) {
    case Replacement::Mode::kNone:
    case Replacement::Mode::kNowhere: return false;
    case Replacement::Mode::kInPlace: return written;
    case Replacement::Mode::kTemporary: break;
  }
  // Only the file this run created may take the final name, or be
  // removed: the temporary name must still lead to it.
  struct stat now {};
  const bool ours = ::lstat(temporary_path, &now) == 0 && now.st_dev == r.created.st_dev &&
                    now.st_ino == r.created.st_ino;
  if (!ours) forget_temporary();  // whatever has the name now is not ours to remove
  bool replaced = false;
  std::string fault;
  if (written && !ours) {
    std::fprintf(stderr, "bdteval: cannot replace %s: %s is no longer the file this run wrote\n",
                 r.final_name.c_str(), temporary_path);
  } else if (written && check && !(fault = check(r.fd, temporary_path)).empty()) {
    std::fprintf(stderr, "bdteval: cannot replace %s: %s; the previous file is kept\n",
                 r.final_name.c_str(), fault.c_str());
  } else if (written) {
    replaced = rename_over_target(r);
  }
  remove_or_empty_temporary(r.fd);  // nothing left to remove once renamed
  ::close(r.fd);
  r.fd = -1;
  return replaced;
}

}  // namespace bdt
