#include "tools/text/whole_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace bdt::text {
namespace {

WriteError cannot_write(const std::string& path, const std::string& reason) {
  return WriteError("cannot write " + path + ": " + reason);
}

std::string reason(int err) { return std::strerror(err); }

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Every byte, or the reason why not.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// One target: where its bytes go, and the temporary name while they do.
class Target {
 public:
  Target(const std::string& path, std::string_view bytes) : path_(path), bytes_(bytes) {}
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }

  // Writes the bytes under the temporary name (a device: in place).
  void write() {
    destination_ = path_;
    struct stat st {};
    mode_t mode = 0;
    if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // Replace the file the link leads to, not the link.
      char resolved[PATH_MAX];
      if (::realpath(path_.c_str(), resolved) != nullptr) destination_ = resolved;
    }
    if (::stat(destination_.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return write_in_place();
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    std::string name = destination_ + ".tmp-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
      throw cannot_write(path_, "cannot create a file in the folder " + folder_of(destination_) +
                                    ": " + reason(errno));
    }
    temporary_ = name;
    // Data durable before the rename, so that a crash leaves the old file
    // or the new one, not an empty one.
    int err = write_all(fd, bytes_);
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    if (err == 0 && ::fdatasync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) throw cannot_write(path_, reason(err));
  }

  void rename() {
    if (temporary_.empty()) return;  // written in place
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
      throw cannot_write(path_, "cannot put it in place of " + destination_ + ": " + reason(errno));
    }
    temporary_.clear();
    // The rename itself durable: sync the folder (not every file system can).
    const int dir = ::open(folder_of(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }

 private:
  void write_in_place() {
    const int fd = ::open(destination_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw cannot_write(path_, reason(errno));
    int err = write_all(fd, bytes_);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) throw cannot_write(path_, reason(err));
  }

  std::string path_;
  std::string_view bytes_;
  std::string destination_;
  std::string temporary_;  // while it exists
};

}  // namespace

void write_whole_files(const std::vector<WholeFile>& files) {
  std::vector<std::unique_ptr<Target>> targets;
  for (const WholeFile& f : files) targets.push_back(std::make_unique<Target>(f.path, f.bytes));
  for (auto& t : targets) t->write();
  for (auto& t : targets) t->rename();
}

}  // namespace bdt::text
