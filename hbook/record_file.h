// The ntuple file as an array of 4096-byte records, addressed by record
// number (1-based). Every write is a whole run of records at its final
// place; nothing is appended implicitly. Every call does its work before
// it returns, and starts the write-back of what it wrote to a regular file
// (hbook/write_back.h).
#pragma once

#include <cstdint>
#include <string>

namespace bdt::hbook {

class RecordFile {
 public:
  // Creates or truncates `path`. If that fails the failure is reported and
  // the object stands in for a file that swallows writes, so the run goes on.
  explicit RecordFile(std::string path);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Writes `count` records from `disk_words` (already big-endian) at
  // record `first_record`.
  void write_records(uint32_t first_record, const uint32_t* disk_words, uint32_t count);

  // Closes the file (reporting a failure of close, which can be where a
  // full disk shows up). Idempotent.
  void close();

  // Gives the file up without a failure of its own (the layer refuses to
  // go on with it): later writes are dropped, close() still closes it.
  void refuse() { failed_ = true; }

  const std::string& path() const { return path_; }
  bool usable() const { return fd_ >= 0 && !failed_; }

 private:
  void fail(const char* action, int error_number);

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;  // a regular file, not a device written in place
  bool failed_ = false;
};

}  // namespace bdt::hbook
