/*
 * Compares a finished ntuple file with the plan made for the run and returns the first difference
 * as a message, or an empty string when there is none. The checks go from coarse to detailed: the
 * size, then the first two records read into one buffer, then the lock record, then the directory
 * header. The order matters, since the header check takes the file's record count from the plan
 * and relies on the size having matched.
 */
#include "output/run_file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "format/big_endian.h"
#include "format/file_format.h"

namespace bdt {

namespace {

namespace f = format;

// Records 1 and 2: the lock record and the first directory record.
constexpr size_t kHeadBytes = 2 * f::kRecordBytes;

std::string number(uint64_t n) { return std::to_string(n); }

// Directory word `w` (1-based) of the head read from the file.
uint32_t directory_word(const unsigned char* head, uint32_t w) {
  // Word 1 is the first four bytes of record 2, so word 3 lies 8 bytes into that record.
  return f::load_big_endian(reinterpret_cast<const std::byte*>(head) + f::kRecordBytes +
                            4 * (w - 1));
}

// Reads records 1 and 2; the reason it could not, or empty.
std::string read_head(int fd, unsigned char* head) {
  size_t done = 0;
  // pread may return fewer bytes than asked for, so the loop goes on from done until both records
  // are in, and an interrupted call is repeated. The explicit offset leaves the descriptor's file
  // position alone.
  while (done < kHeadBytes) {
    const ssize_t n = ::pread(fd, head + done, kHeadBytes - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return "the file ends";
    done += static_cast<size_t>(n);
  }
  return "";
}

// What the top directory's header says that the planned layout does not.
std::string header_fault(const unsigned char* head, const RunFilePlan& plan) {
  for (uint32_t i = 0; i < f::kDirNameWords; ++i)
    if (directory_word(head, f::kDirName + i) != f::kTopDirectoryName[i])
      return "its record 2 is not the header of the top directory RWN";
  if (directory_word(head, f::kDirModes) != f::kTopDirectoryModes ||
      directory_word(head, f::kDirLd) != f::kDirNrd)
    return "its record 2 is not the header of the top directory RWN";
  const uint32_t quota = directory_word(head, f::kDirQuota);
  const uint32_t version = directory_word(head, f::kDirFormatVersion);
  if (quota != plan.layout.quota || version != plan.layout.format_version)
    return "its directory has a quota of " + number(quota) + " records in format " +
           number(version) + ", this run's " + number(plan.layout.quota) + " in format " +
           number(plan.layout.format_version);
  const uint32_t lb = directory_word(head, f::kDirLb);
  if (lb == 0 || lb + f::kBlockRecordLength > f::kRecordWords ||
      directory_word(head, lb + f::kBlockRecordLength) != f::kRecordWords)
    return "its directory does not give records of " + number(f::kRecordWords) + " words";
  const uint64_t records = plan.bytes / f::kRecordBytes;
  // The stored count is one less than the file's total: a file of 50 records needs 49 here. The
  // sum is made in 64 bits, so the largest stored value cannot wrap round to 0.
  if (uint64_t{directory_word(head, f::kDirRecordsUsed)} + 1 != records)
    return "its directory counts " + number(directory_word(head, f::kDirRecordsUsed) + 1ull) +
           " records, the file has " + number(records);
  return "";
}

}  // namespace

std::string run_file_fault(int fd, const std::string& name, const RunFilePlan& plan) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "cannot examine " + name + ": " + std::strerror(errno);
  const auto size = static_cast<uint64_t>(st.st_size);
  // An empty file would fail the size comparison too; testing it first gives it a message of its
  // own.
  if (size == 0) return "the HBOOK library wrote no data to " + name;
  if (size != plan.bytes)
    return "the HBOOK library wrote " + number(size) + " bytes to " + name +
           ", this run's file has " + number(plan.bytes);
  unsigned char head[kHeadBytes];
  if (const std::string error = read_head(fd, head); !error.empty())
    return "cannot read the first records of " + name + ": " + error;
  // The lock record is accepted only when every one of its bytes is zero.
  if (std::any_of(head, head + f::kRecordBytes, [](unsigned char b) { return b != 0; }))
    return name + " is not an RZ file: its record 1 is not the lock record";
  const std::string fault = header_fault(head, plan);
  return fault.empty() ? "" : name + " is not this run's file: " + fault;
}

}  // namespace bdt
