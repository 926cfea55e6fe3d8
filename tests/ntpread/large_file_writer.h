// Writes big synthetic files in the extended layout (format 1, 7-word
// cycles) for throughput measurements: the directory is sized up front and
// placed in records 2.., then objects are packed back to back after it.
// Store addresses and dates are dummies; readers do not look at them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace bdt::ntp::test {

struct NtupleSpec {
  int32_t id;
  std::string title;
  std::vector<std::string> tags;
};

class LargeFileWriter {
 public:
  // `max_buffers` bounds the buffer flushes of all ntuples together.
  LargeFileWriter(const std::string& path, std::vector<NtupleSpec> ntuples, uint64_t max_buffers);
  ~LargeFileWriter();

  void fill(size_t ntuple, std::span<const float> row);
  void close();  // writes the headers and the directory

 private:
  struct Ntuple {
    NtupleSpec spec;
    uint32_t ndim = 0, nwp = 0;
    uint64_t entries = 0, buffers = 0;
    std::vector<uint32_t> buffer;  // HCON data
    uint32_t ifirst = 1;
    std::vector<float> min, max;
  };
  struct Written {
    int32_t id, number;
    uint64_t first_record, first_word, continuation, length;
    uint32_t flags;
  };

  void write_object(int32_t id, int32_t number, uint32_t flags, const std::vector<uint32_t>& words);
  void put(uint32_t word);
  void flush_record();
  std::vector<uint32_t> buffer_object(const Ntuple& nt) const;
  std::vector<uint32_t> header_object(const Ntuple& nt) const;

  std::FILE* out_;
  std::vector<Ntuple> ntuples_;
  uint64_t directory_records_;
  uint64_t record_;  // record being filled
  uint32_t position_ = 0;  // words used in it
  uint32_t record_words_[1024] = {};
  std::vector<Written> written_;
};

}  // namespace bdt::ntp::test
