// HBOOK entry points that do nothing: the benchmarks time the scoring and
// the scan, not the ntuple file.
#include "hbook_api/hbook_routines.h"

extern "C" {
void hlimit_(const int32_t*) {}
void hcdir_(char*, const char*, size_t, size_t) {}
void hropen_(const int32_t*, const char*, const char*, const char*, int32_t*, int32_t* istat,
             size_t, size_t, size_t) {
  *istat = 0;
}
void hbookn_(const int32_t*, const char*, const int32_t*, const char*, const int32_t*, const char*,
             size_t, size_t, size_t) {}
void hfn_(const int32_t*, const float*) {}
void hrout_(const int32_t*, int32_t* icycle, const char*, size_t) { *icycle = 1; }
void hrend_(const char*, size_t) {}
}
