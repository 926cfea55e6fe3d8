// The ntuple file as an array of 4096-byte records, addressed by record
// number (1-based). Every write is a whole run of records at its final
// place; nothing is appended implicitly. Every call does its work before
// it returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bdt::hbook {

class RecordFile {
 public:
  // Creates or truncates `path`. If that fails the failure is reported and
  // the object stands in for a file that swallows writes, so the run goes on.
  explicit RecordFile(std::string path);
  // A file that was never created: writes vanish, reads give zeros.
  struct NoFile {};
  RecordFile(std::string path, NoFile);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Writes `count` records from `disk_words` (already big-endian) at
  // record `first_record`.
  void write_records(uint32_t first_record, const uint32_t* disk_words, uint32_t count);

  // Reads `count` words starting at word `first_word` (1-based) of record
  // `record` into `disk_words`, left in disk order. Zeros if the file
  // failed. Reads go through a 1 MiB window, as they come in file order
  // when a run is re-laid out.
  void read_disk_words(uint32_t record, uint32_t first_word, uint32_t count, uint32_t* disk_words);

  // Closes the file (reporting a failure of close, which can be where a
  // full disk shows up). Idempotent.
  void close();

  // Closes a file that has been replaced by another one (and so is
  // already unlinked): the kernel frees its pages here. Nothing is
  // reported, as nothing of it is kept. Idempotent.
  void close_replaced();

  // Closes and removes the file (a half-built replacement nobody will use).
  void discard();

  // The file now lives under `path` (it was renamed there).
  void renamed_to(std::string path) { path_ = std::move(path); }

  const std::string& path() const { return path_; }
  bool usable() const { return fd_ >= 0 && !failed_; }

 private:
  void fail(const char* action, int error_number);
  bool load_window(uint32_t first_record);

  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
  std::vector<uint32_t> window_;  // disk order
  uint32_t window_first_record_ = 0;
  uint32_t window_records_ = 0;
};

}  // namespace bdt::hbook
