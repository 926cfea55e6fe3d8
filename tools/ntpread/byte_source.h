// Where the reader's bytes come from: a file on disk, or a buffer in memory
// (so a fuzzer or a test can hand the reader bytes without touching disk).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bdt::ntp {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Total size in bytes, fixed when the source is opened.
  virtual uint64_t size() const = 0;

  // Fills `out` with the bytes at [offset, offset + out.size()). Throws
  // ntp::Error if that range is not inside the source or the read fails.
  void read(uint64_t offset, std::span<std::byte> out) const;

 protected:
  // Called with a range already checked against size().
  virtual void read_inside(uint64_t offset, std::span<std::byte> out) const = 0;
};

// Reads a file with pread through a 1 MiB read-ahead window: rows are read
// as thousands of 4 KiB objects in file order, and one system call per
// object would cost as much as the rest of the reading. Not thread-safe.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::string& path);  // throws ntp::Error
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  uint64_t size() const override { return size_; }

 private:
  void read_inside(uint64_t offset, std::span<std::byte> out) const override;

  void pread_exactly(uint64_t offset, std::span<std::byte> out) const;

  int fd_ = -1;
  uint64_t size_ = 0;
  mutable std::vector<std::byte> window_;  // file bytes from window_offset_
  mutable uint64_t window_offset_ = 0;
};

// Reads bytes owned by the caller; they must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  MemorySource(const uint8_t* data, size_t size)
      : bytes_(reinterpret_cast<const std::byte*>(data), size) {}

  uint64_t size() const override { return bytes_.size(); }

 private:
  void read_inside(uint64_t offset, std::span<std::byte> out) const override;

  std::span<const std::byte> bytes_;
};

}  // namespace bdt::ntp
