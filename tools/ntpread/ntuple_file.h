// The reader's entry point: an HBOOK file of row-wise ntuples opened from a
// path or from memory, its ntuples listed, the rows of one streamed.
//
//   auto file = bdt::ntp::NtupleFile::open("trelvander.ntp");
//   for (const auto& nt : file.ntuples()) ...
//   auto rows = file.rows(*file.find(12));
//   for (auto row = rows.next(); !row.empty(); row = rows.next()) ...  // row[i]: bits
//
// Every problem in the file is reported as ntp::Error, and so is a file the
// writing run did not finish (file_completeness.h), unless it is opened to
// salvage what is left. A fuzzer can use from_memory().
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/ntpread/byte_source.h"
#include "tools/ntpread/directory.h"
#include "tools/ntpread/file_completeness.h"
#include "tools/ntpread/ntuple_header.h"
#include "tools/ntpread/record_store.h"
#include "tools/ntpread/row_reader.h"

namespace bdt::ntp {

// What opening does with a file the writing run did not finish: refuse it
// (ntp::Error saying what is missing and why), or salvage it: each unfinished
// ntuple then lists as many rows as its complete row buffers hold, from
// buffer 1 on, and completeness() says what was salvaged and what is lost.
enum class Unfinished { refuse, salvage };

class NtupleFile {
 public:
  static NtupleFile open(const std::string& path, Unfinished unfinished = Unfinished::refuse);
  // The bytes must outlive the NtupleFile and its RowReaders.
  static NtupleFile from_memory(std::span<const std::byte> bytes,
                                Unfinished unfinished = Unfinished::refuse);

  explicit NtupleFile(std::unique_ptr<ByteSource> source,
                      Unfinished unfinished = Unfinished::refuse);
  NtupleFile(NtupleFile&&) = default;

  uint32_t record_length() const { return format::kRecordWords; }
  uint32_t format_version() const { return directory_.format_version(); }
  uint64_t record_count() const { return store_.record_count(); }
  // The top directory, for structural checks beyond the listing.
  const Directory& directory() const { return directory_; }

  // Whole for a finished file; what is unfinished in a salvaged one.
  const Completeness& completeness() const { return completeness_; }

  // Ntuples in ascending ID order.
  const std::vector<NtupleInfo>& ntuples() const { return ntuples_; }
  const NtupleInfo* find(int32_t id) const;

  // Streams rows first..last (1-based, inclusive, clipped to the entries).
  // The NtupleFile must outlive the reader.
  RowReader rows(const NtupleInfo& ntuple, uint64_t first = 1,
                 uint64_t last = std::numeric_limits<uint64_t>::max()) const;

 private:
  friend class RowReader;
  NtupleInfo read_header(const Key& key) const;
  NtupleInfo read_header(const Key& key, const ObjectLocation& cycle) const;
  // The newest cycle of a header key that reads back, if any.
  std::optional<NtupleInfo> newest_readable_header(const Key& key) const;
  void salvage(UnfinishedNtuple& unfinished);

  std::unique_ptr<ByteSource> source_;
  RecordStore store_;
  Directory directory_;
  std::vector<NtupleInfo> ntuples_;
  Completeness completeness_;
};

}  // namespace bdt::ntp
