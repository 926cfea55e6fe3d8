#include "output/plot.h"

#include "hbook_api/hbook_routines.h"
#include "hbook_api/hbook_status.h"
#include "output/ntuple_ids.h"

namespace bdt {
namespace {

// Texts are handed over with their lengths, as the Fortran library expects.
template <size_t N>
constexpr size_t len(const char (&)[N]) {
  return N - 1;
}

constexpr size_t kTagLength = 10;  // each tag a 10-character field, blank padded

void open_and_book() {
  char pawc[] = "//PAWC";
  hcdir_(pawc, " ", len(pawc), 1);

  const int32_t unit = 2;
  int32_t record_length = 1024;
  int32_t status = 0;
  hropen_(&unit, "RWN", "trelvander.ntp", "N", &record_length, &status, 3, 14, 1);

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

void write_and_close() {
  char rwn[] = "//RWN";
  hcdir_(rwn, " ", len(rwn), 1);
  const int32_t all = 0;
  int32_t cycle = 0;
  hrout_(&all, &cycle, " ", 1);
  hrend_("RWN", 3);
}

}  // namespace

void plot(const int32_t& mode) {
  if (mode == 1) {
    open_and_book();
  } else if (mode == 3) {
    write_and_close();
  }
}

bool ntuple_file_failed() { return hbook_layer_failed(); }

}  // namespace bdt
