// Drives the layer through the program's call sequence, with the clock
// pinned to the reference files' 2030-01-01 12:00 so that bytes compare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/ntuple_schema.h"
#include "golden_rows.h"
#include "tests/support/scratch_dir.h"

namespace bdt::hbook::test {

// HBOOKN of `ntuple` in //RWN, with the arguments the program passes.
void book(const format::NtupleSchema& ntuple);

class LayerRun {
 public:
  // HLIMIT, HCDIR //PAWC, HROPEN and both HBOOKN. A non-zero `quota` goes
  // to IQUEST(10) before HROPEN.
  explicit LayerRun(const std::string& path, std::string_view option = "N", int32_t quota = 0);

  void fill(int32_t id, const float* row);
  void fill(const RowCall& call);

  // HCDIR //RWN, HROUT 0, HREND; returns HROUT's cycle number.
  int32_t finish();

  int32_t open_status() const { return open_status_; }

 private:
  int32_t open_status_ = 0;
};

// A temporary folder for one test, removed with its files afterwards.
using ScratchDir = bdt::test::ScratchDir;

}  // namespace bdt::hbook::test
