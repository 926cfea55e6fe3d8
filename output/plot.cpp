#include "output/plot.h"

#include <cstring>
#include <string>

#include "format/rz_layout.h"
#include "output/file_replacement.h"
#include "output/hbook_routines.h"
#include "output/ntuple_file_plan.h"
#include "output/ntuple_ids.h"

#ifndef BDTEVAL_PACKLIB
#include "hbook/hbook_layer.h"
#endif

namespace bdt {
namespace {

// Texts are handed over with their lengths, as the Fortran library expects.
template <size_t N>
constexpr size_t len(const char (&)[N]) {
  return N - 1;
}

constexpr size_t kTagLength = 10;  // each tag a 10-character field, blank padded

constexpr const char* kNtupleFileName = "trelvander.ntp";

bool extended_layout = false;  // chosen by plan_ntuple_file
bool file_replaced = true;     // false once the run's file did not replace the old one

void open_and_book() {
  char pawc[] = "//PAWC";
  hcdir_(pawc, " ", len(pawc), 1);

  const int32_t unit = 2;
  int32_t record_length = 1024;
  int32_t status = 0;
  // The library reads the quota of option "Q" from IQUEST(10).
  if (extended_layout) quest_[9] = static_cast<int32_t>(format::kExtendedRunQuota);
  const char* option = extended_layout ? "NQE" : "N";
  const std::string file = begin_replacement(kNtupleFileName);
  hropen_(&unit, "RWN", file.c_str(), option, &record_length, &status, 3, file.size(),
          std::strlen(option));

  const int32_t buffer_words = 1024;
  const int32_t performance_columns = 4;
  static const char performance_tags[] =
      "ntree     "
      "eff       "
      "purity    "
      "ratio     ";
  hbookn_(&kPerformanceNtuple, "boosting performance", &performance_columns, "RWN", &buffer_words,
          performance_tags, 20, 3, kTagLength);

  const int32_t probability_columns = 6;
  static const char probability_tags[] =
      "ntree     "
      "energy    "
      "radius    "
      "rtowall   "
      "boost     "
      "signal    ";
  hbookn_(&kProbabilityNtuple, "signal probability", &probability_columns, "RWN", &buffer_words,
          probability_tags, 18, 3, kTagLength);
}

bool library_failed() {
#ifdef BDTEVAL_PACKLIB
  return false;  // the real library reports nothing back
#else
  return hbook_layer_failed();
#endif
}

void write_and_close() {
  char rwn[] = "//RWN";
  hcdir_(rwn, " ", len(rwn), 1);
  const int32_t all = 0;
  int32_t cycle = 0;
  hrout_(&all, &cycle, " ", 1);
  hrend_("RWN", 3);
  file_replaced = finish_replacement(!library_failed());
}

}  // namespace

void plot(const int32_t& mode) {
  if (mode == 1) {
    open_and_book();
  } else if (mode == 3) {
    write_and_close();
  }
}

void plan_ntuple_file(int32_t tree_count, int32_t event_count) {
  extended_layout = run_needs_extended_layout(tree_count, event_count);
}

bool ntuple_file_failed() { return library_failed() || !file_replaced; }

}  // namespace bdt
