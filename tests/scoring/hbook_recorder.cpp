/*
 * Defines the HBOOK entry points the program links against: hfn_ appends to one process-wide list
 * reached through hbook_rows, and the others do nothing beyond setting the status or cycle they
 * return. Nothing here empties the list, so rows of successive runs pile up until a caller clears
 * it.
 */
#include "tests/scoring/hbook_recorder.h"

#include <cstring>

#include "format/ntuple_schema.h"
#include "hbook_api/hbook_routines.h"

namespace bdt::test {

std::vector<NtupleRow>& hbook_rows() {
  static std::vector<NtupleRow> rows;
  return rows;
}

}  // namespace bdt::test

extern "C" {
void hlimit_(const int32_t*) {}
void hcdir_(char*, const char*, size_t, size_t) {}
void hropen_(const int32_t*, const char*, const char*, const char*, int32_t*, int32_t* istat,
             size_t, size_t, size_t) {
  *istat = 0;
}
void hbookn_(const int32_t*, const char*, const int32_t*, const char*, const int32_t*, const char*,
             size_t, size_t, size_t) {}
void hfn_(const int32_t* id, const float* row) {
  // The id alone decides how many floats are read from row; any id but the performance one counts
  // as probability.
  const size_t columns = *id == bdt::format::kPerformanceNtuple.id
                             ? bdt::format::kPerformanceNtuple.columns()
                             : bdt::format::kProbabilityNtuple.columns();
  bdt::test::NtupleRow r{*id, std::vector<uint32_t>(columns)};
  std::memcpy(r.bits.data(), row, columns * sizeof(float));
  bdt::test::hbook_rows().push_back(std::move(r));
}
void hrout_(const int32_t*, int32_t* icycle, const char*, size_t) { *icycle = 1; }
void hrend_(const char*, size_t) {}
}
