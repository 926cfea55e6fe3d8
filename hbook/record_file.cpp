#include "hbook/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hbook/diagnostics.h"
#include "hbook/layout.h"

namespace bdt::hbook {

RecordFile::RecordFile(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail("cannot create", errno);
}

RecordFile::RecordFile(std::string path, NoFile) : path_(std::move(path)), failed_(true) {}

RecordFile::~RecordFile() { close(); }

void RecordFile::fail(const char* action, int error_number) {
  if (failed_) return;
  failed_ = true;
  report_file_failure(path_, action, error_number);
}

void RecordFile::write_records(uint32_t first_record, const uint32_t* disk_words,
                               uint32_t count) {
  if (!usable()) return;
  window_records_ = 0;  // whatever was read may be stale now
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

bool RecordFile::load_window(uint32_t first_record) {
  constexpr uint32_t kWindowRecords = 256;
  window_.resize(size_t{kWindowRecords} * kRecordWords);
  window_first_record_ = first_record;
  window_records_ = 0;
  char* bytes = reinterpret_cast<char*>(window_.data());
  size_t got = 0;
  const off_t offset = off_t{first_record - 1} * kRecordBytes;
  while (got < window_.size() * 4) {
    const ssize_t n = ::pread(fd_, bytes + got, window_.size() * 4 - got, offset + off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail("cannot read back", errno);
      return false;
    }
    if (n == 0) break;  // end of file: the window holds what there is
    got += static_cast<size_t>(n);
  }
  window_records_ = static_cast<uint32_t>(got / kRecordBytes);
  return true;
}

void RecordFile::read_disk_words(uint32_t record, uint32_t first_word, uint32_t count,
                                 uint32_t* disk_words) {
  std::memset(disk_words, 0, size_t{count} * 4);
  if (!usable()) return;
  const uint64_t first = uint64_t{record - 1} * kRecordWords + (first_word - 1);
  auto in_window = [&] {
    const uint64_t start = uint64_t{window_first_record_ - 1} * kRecordWords;
    return window_records_ > 0 && first >= start &&
           first + count <= start + uint64_t{window_records_} * kRecordWords;
  };
  if (!in_window() && (!load_window(record) || !in_window())) {
    if (usable()) fail("cannot read back", EIO);  // the file is shorter than it must be
    return;
  }
  const uint64_t start = uint64_t{window_first_record_ - 1} * kRecordWords;
  std::memcpy(disk_words, &window_[first - start], size_t{count} * 4);
}

void RecordFile::close() {
  if (fd_ < 0) return;
  // A file whose last name went away while it was written (its directory
  // removed, say) can never be opened again: that is a lost file, not a
  // written one.
  struct stat status;
  if (usable() && ::fstat(fd_, &status) == 0 && status.st_nlink == 0) {
    failed_ = true;
    report_file_failure(path_, "was removed while it was being written");
  }
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) fail("cannot close", errno);
}

void RecordFile::close_replaced() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void RecordFile::discard() {
  const bool had_file = fd_ >= 0 || !failed_;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (had_file) ::unlink(path_.c_str());
}

}  // namespace bdt::hbook
