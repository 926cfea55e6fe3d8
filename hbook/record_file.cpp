#include "hbook/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hbook/diagnostics.h"
#include "hbook/layout.h"
#include "hbook/write_back.h"

namespace bdt::hbook {

RecordFile::RecordFile(std::string path) : path_(std::move(path)) {
  // Emptied only when it holds something: truncating a file, even an empty
  // one, makes ext4 write the whole new file out when it is closed (its
  // guard for files rewritten in place), which the program would then wait
  // for. The file the program hands over is always new and empty.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    fail("cannot create", errno);
    return;
  }
  struct stat status;
  if (::fstat(fd_, &status) != 0) return;
  regular_ = S_ISREG(status.st_mode);
  if (regular_ && status.st_size > 0 && ::ftruncate(fd_, 0) != 0) fail("cannot create", errno);
}

RecordFile::~RecordFile() { close(); }

void RecordFile::fail(const char* action, int error_number) {
  if (failed_) return;
  failed_ = true;
  report_file_failure(path_, action, error_number);
}

void RecordFile::write_records(uint32_t first_record, const uint32_t* disk_words, uint32_t count) {
  if (!usable()) return;
  const char* bytes = reinterpret_cast<const char*>(disk_words);
  const size_t total = size_t{count} * kRecordBytes;
  const off_t start = off_t{first_record - 1} * kRecordBytes;
  size_t left = total;
  off_t offset = start;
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
  // The file is synced before it replaces the previous one; written out
  // batch by batch while the run goes on, that sync finds little to do.
  if (regular_) start_write_back(fd_, start, total);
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

}  // namespace bdt::hbook
