#include <cstring>
#include <string>

#include "input/event_parser.h"
#include "input/input_failure.h"
#include "input/input_warnings.h"
#include "input/readers.h"
#include "output/report_line.h"
#include "state/analysis_state.h"
#include "state/clear.h"

namespace bdt {
namespace {

void check_total(int32_t signal, int32_t background) {
  const int64_t total = int64_t{signal} + background;
  if (total > kMaxEvents)
    throw InputError(std::string(kEventFile) + ", line 1: the counts " + std::to_string(signal) +
                     " and " + std::to_string(background) + " add up to " + std::to_string(total) +
                     ", more than the " + std::to_string(kMaxEvents) + " events the program holds");
}

}  // namespace

void readin_dat() {
  TextFile file;
  if (!file.open(kEventFile)) {
    clear_block(inputdat);
    input_failure(std::string("cannot open ") + kEventFile + ": " + file.error());
  }
  readin_dat_from(file);
  // The rows after the last one the reading began (each is cleared as it
  // begins).
  const int32_t begun = testinfo.nevt_test + 1;
  if (begun < kMaxEvents)
    std::memset(inputdat.evt_var[begun], 0,
                sizeof inputdat.evt_var[0] * static_cast<size_t>(kMaxEvents - begun));
}

void readin_dat_from(TextFile& file) {
  EventParser parser(file, kEventFile);

  int32_t background = 0;  // stays 0 when the header read leaves it unset
  int32_t event = 1;
  try {
    for (; event <= kMaxEvents; ++event) {
      if (event == 1) {
        parser.read_counts(testinfo.nsig_test, background);
        check_total(testinfo.nsig_test, background);
      }
      float* values = inputdat.evt_var[event - 1];
      // Entries a null or a slash passes keep 0. Cleared here rather than
      // all at once before the reading, so that each row is written while
      // in cache.
      std::memset(values, 0, sizeof inputdat.evt_var[0]);
      if (!parser.read_event(values, event)) break;
      values[52] = 0.0f;
      values[53] = event <= testinfo.nsig_test ? 1.0f : -1.0f;
    }
  } catch (const InputError& e) { input_failure(e.what()); }
  parser.close();
  check_count_signs(testinfo.nsig_test, background);
  check_line_ends(parser.only_carriage_returns());
  check_ignored_values(parser.ignored_values(), parser.ignored_lines());

  testinfo.nevt_test = event - 1;
  testinfo.nbkgd_test += background;
  check_event_counts(testinfo.nevt_test, testinfo.nsig_test, background, event > kMaxEvents);

  ReportLine("TOTAL/SGNL/BKGD_test=")
      .integer(testinfo.nevt_test)
      .integer(testinfo.nsig_test)
      .integer(testinfo.nbkgd_test)
      .print();
}

}  // namespace bdt
