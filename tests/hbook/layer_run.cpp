/*
 * Makes the program's calls from HLIMIT to HREND through the Fortran-style entry points, which
 * take arguments by address and string lengths at the end. The LayerRun constructor resets the
 * layer, pins the clock and books; finish() comes last, since it closes the file and unpins the
 * clock.
 */
#include "layer_run.h"

#include <cstring>

#include "hbook/clock.h"
#include "hbook/hbook_layer.h"
#include "hbook_api/hbook_routines.h"

namespace bdt::hbook::test {

namespace {

// The path may have at most 16 characters; no terminator is copied because the length travels as
// its own argument.
void call_hcdir(const char* path) {
  char buffer[16];
  const size_t n = std::strlen(path);
  std::memcpy(buffer, path, n);
  hcdir_(buffer, " ", n, 1);
}

}  // namespace

void book(const format::NtupleSchema& ntuple) {
  const int32_t nvar = static_cast<int32_t>(ntuple.columns()), nwbuff = 1024;
  const format::TagFields tags = format::tag_fields(ntuple);
  hbookn_(&ntuple.id, ntuple.title.data(), &nvar, "RWN", &nwbuff, tags.text.data(),
          ntuple.title.size(), 3, format::kTagFieldChars);
}

LayerRun::LayerRun(const std::string& path, std::string_view option, int32_t quota) {
  hbook_layer_reset();
  hbook::pin_clock(2030, 1, 1, 12, 0);
  const int32_t store = 1000000;
  hlimit_(&store);
  call_hcdir("//PAWC");
  const int32_t lun = 2;
  int32_t lrec = 1024;
  if (quota != 0) quest_[9] = quota;
  hropen_(&lun, "RWN", path.c_str(), option.data(), &lrec, &open_status_, 3, path.size(),
          option.size());
  for (const format::NtupleSchema& ntuple : format::kNtuples) book(ntuple);
}

void LayerRun::fill(int32_t id, const float* row) { hfn_(&id, row); }

void LayerRun::fill(const RowCall& call) {
  float row[6];
  // Copying the bits, not converting numbers, hands over exactly the recorded values.
  std::memcpy(row, call.bits.data(), sizeof row);
  fill(call.id, row);
}

int32_t LayerRun::finish() {
  call_hcdir("//RWN");
  const int32_t all = 0;
  // Stays -1 if hrout_ does not set a cycle.
  int32_t icycle = -1;
  hrout_(&all, &icycle, " ", 1);
  hrend_("RWN", 3);
  hbook::unpin_clock();
  return icycle;
}

}  // namespace bdt::hbook::test
