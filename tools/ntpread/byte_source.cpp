#include "tools/ntpread/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {

void ByteSource::read(uint64_t offset, std::span<std::byte> out) const {
  const uint64_t total = size();
  if (offset > total || out.size() > total - offset) {
    throw Error("read of " + std::to_string(out.size()) + " bytes at byte offset " +
                std::to_string(offset) + " goes past the end of the data (" +
                std::to_string(total) + " bytes)");
  }
  read_inside(offset, out);
}

namespace {

// What a path that is not a regular file leads to, for the message.
const char* file_kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

}  // namespace

// Opened without blocking: opening a FIFO for reading would otherwise wait
// for a writer forever. The kind is then taken from the open descriptor
// itself, so the file cannot change between the check and the reading.
FileSource::FileSource(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw Error(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int err = errno;
    ::close(fd_);
    throw Error(std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw Error(std::string("not a regular file but ") + file_kind(st.st_mode));
  }
  size_ = static_cast<uint64_t>(st.st_size);
  // Rows are read front to back; tell the kernel so it reads ahead generously.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

void FileSource::read_inside(uint64_t offset, std::span<std::byte> out) const {
  constexpr size_t window_bytes = size_t{1} << 20;
  if (out.size() >= window_bytes) return pread_exactly(offset, out);
  const bool inside = offset >= window_offset_ && offset - window_offset_ <= window_.size() &&
                      out.size() <= window_.size() - (offset - window_offset_);
  if (!inside) {
    window_.resize(static_cast<size_t>(std::min<uint64_t>(window_bytes, size_ - offset)));
    window_offset_ = offset;
    pread_exactly(offset, window_);
  }
  std::memcpy(out.data(), window_.data() + (offset - window_offset_), out.size());
}

void FileSource::pread_exactly(uint64_t offset, std::span<std::byte> out) const {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(std::string("read error at byte offset ") + std::to_string(offset + done) + ": " +
                  std::strerror(errno));
    }
    if (n == 0) {
      // The file shrank after it was opened.
      throw Error("unexpected end of file at byte offset " + std::to_string(offset + done));
    }
    done += static_cast<size_t>(n);
  }
}

void MemorySource::read_inside(uint64_t offset, std::span<std::byte> out) const {
  std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

}  // namespace bdt::ntp
