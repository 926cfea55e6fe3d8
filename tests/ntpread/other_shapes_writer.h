// Files with ntuples of shapes the program never books (1 to hundreds of
// columns, so buffers of other lengths), for the reader's tests. The
// directory is the HBOOK layer's own (hbook::Directory, extended layout);
// the objects are built here from the format's named words, because the
// layer builds them only for the program's two ntuples. Store addresses
// and dates are dummies: readers do not look at them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/file_format.h"
#include "hbook/directory.h"
#include "hbook/layout.h"

namespace bdt::ntp::test {

struct NtupleSpec {
  int32_t id;
  std::string title;
  std::vector<std::string> tags;  // one per column
};

class OtherShapesWriter {
 public:
  OtherShapesWriter(std::string path, std::vector<NtupleSpec> ntuples);

  void fill(size_t ntuple, std::span<const float> row);
  // Writes the headers, then the whole file; throws std::runtime_error if
  // it cannot be written.
  void close();

 private:
  struct Ntuple {
    NtupleSpec spec;
    uint32_t columns = 0, buffer_words = 0;
    uint64_t entries = 0, buffers = 0;
    uint32_t next_word = 1;  // IFIRST
    std::vector<uint32_t> buffer;
    std::vector<float> min, max;
  };
  using Record = std::array<uint32_t, format::kRecordWords>;

  std::vector<uint32_t> buffer_object(const Ntuple& nt) const;
  std::vector<uint32_t> header_object(const Ntuple& nt) const;
  void write_object(int32_t id, uint64_t number, uint32_t flags,
                    const std::vector<uint32_t>& words);
  Record& record(uint32_t number);

  std::string path_;
  std::vector<Ntuple> ntuples_;
  hbook::Layout layout_;
  hbook::Directory directory_;
  std::vector<Record> records_;  // record r at r - 1
  uint32_t next_free_record_;
  hbook::CurrentRecord current_{0, 0, format::kPastRecordEnd};
};

}  // namespace bdt::ntp::test
