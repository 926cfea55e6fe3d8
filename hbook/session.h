// The state of one run of HBOOK calls, from HLIMIT to HREND, and the
// rules about their order. The Fortran entry points (entry_points.cpp) are
// thin wrappers around this.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hbook/ntuple.h"
#include "hbook/rz_file.h"

namespace bdt::hbook {

class Session {
 public:
  void hlimit(int32_t words);
  void hcdir(std::string_view path, std::string_view option);
  int32_t hropen(std::string_view top, std::string_view file, std::string_view option,
                 int32_t record_length, int32_t quota_request);
  void hbookn(int32_t id, std::string_view title, int32_t columns, std::string_view dir,
              int32_t buffer_words, const char* tags, size_t tag_length);
  int32_t hrout(int32_t id, std::string_view option);
  void hrend(std::string_view top);

  // HFN: the common case inline, everything else out of line. The column
  // counts are template arguments so that the row copy has a fixed size.
  void hfn(int32_t id, const float* row) {
    if (phase_ == Phase::kFilling) {
      if (id == kNtupleShapes[0].id) return append<kNtupleShapes[0].columns>(0, row);
      if (id == kNtupleShapes[1].id) return append<kNtupleShapes[1].columns>(1, row);
    }
    hfn_rejected(id);
  }

 private:
  enum class Phase {
    kNoStore,  // before HLIMIT
    kStore,    // store announced, no file open
    kBooking,  // file open, ntuples being booked
    kFilling,  // both ntuples booked: rows accepted
    kWritten,  // HROUT done: only HCDIR and HREND remain
  };
  enum class Dir { kPawc, kRwn };

  template <uint32_t Columns>
  void append(int slot, const float* row) {
    Ntuple& nt = ntuple(slot);
    if (nt.buffer_full()) flush(slot);
    nt.append<Columns>(row);
  }
  // The booked ntuple of `slot` (0: ID 10, 1: ID 12).
  Ntuple& ntuple(int slot) { return *ntuples_[static_cast<size_t>(slot)]; }
  void flush(int slot);
  void hfn_rejected(int32_t id);
  uint32_t write_object(ObjectKind kind, int slot, uint32_t number, uint32_t flags);

  Phase phase_ = Phase::kNoStore;
  Dir current_dir_ = Dir::kPawc;
  std::unique_ptr<RzFile> file_;
  std::array<std::optional<Ntuple>, 2> ntuples_;
  int booked_ = 0;
};

}  // namespace bdt::hbook
