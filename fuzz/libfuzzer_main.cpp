// The libFuzzer side of one target; BDTEVAL_FUZZ_ENTRY names its entry.
#include <cstdio>

#include "fuzz/entries/fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The event reader prints its count line on every execution.
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return bdt::fuzz::BDTEVAL_FUZZ_ENTRY(data, size);
}
