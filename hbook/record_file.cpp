#include "hbook/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hbook/big_endian.h"
#include "hbook/diagnostics.h"
#include "hbook/layout.h"

namespace hbook {

RecordFile::RecordFile(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail("cannot create", errno);
}

RecordFile::RecordFile(std::string path, NoFile) : path_(std::move(path)), failed_(true) {}

RecordFile::~RecordFile() { close(); }

void RecordFile::fail(const char* action, int error_number) {
  failed_ = true;
  report_file_failure(path_, action, error_number);
}

void RecordFile::write_records(uint32_t first_record, const uint32_t* disk_words,
                               uint32_t count) {
  if (!usable()) return;
  const char* bytes = reinterpret_cast<const char*>(disk_words);
  size_t left = size_t{count} * kRecordBytes;
  off_t offset = off_t{first_record - 1} * kRecordBytes;
  while (left > 0) {
    const ssize_t n = ::pwrite(fd_, bytes, left, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", errno);
      return;
    }
    if (n == 0) {  // pwrite makes no progress only when the device is full
      fail("cannot write", ENOSPC);
      return;
    }
    bytes += n;
    left -= static_cast<size_t>(n);
    offset += n;
  }
}

void RecordFile::read_words(uint32_t record, uint32_t first_word, uint32_t count,
                            uint32_t* native_words) {
  std::memset(native_words, 0, size_t{count} * 4);
  if (!usable()) return;
  char* bytes = reinterpret_cast<char*>(native_words);
  size_t left = size_t{count} * 4;
  off_t offset = off_t{record - 1} * kRecordBytes + off_t{first_word - 1} * 4;
  while (left > 0) {
    const ssize_t n = ::pread(fd_, bytes, left, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("cannot read back", n < 0 ? errno : EIO);
      return;
    }
    bytes += n;
    left -= static_cast<size_t>(n);
    offset += n;
  }
  for (uint32_t i = 0; i < count; ++i) native_words[i] = from_disk_order(native_words[i]);
}

void RecordFile::close() {
  if (fd_ < 0) return;
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0 && !failed_) fail("cannot close", errno);
}

void RecordFile::discard() {
  const bool had_file = fd_ >= 0 || !failed_;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (had_file) ::unlink(path_.c_str());
}

}  // namespace hbook
