// test.dat through the free-format event reader.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz/entries/support.h"
#include "input/readers.h"
#include "input/text_file.h"
#include "state/analysis_state.h"

namespace bdt::fuzz {

int event_input(const uint8_t* data, size_t size) {
  throw_on_input_failure();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TextFile file;
  file.open_bytes(kEventFile, text);
  testinfo = {};  // a run starts from zero counts; nbkgd_test is added to
  try {
    readin_dat_from(file);
  } catch (const InputRefused&) { return 0; }
  const int32_t nevt = testinfo.nevt_test;
  require(nevt >= 0 && nevt <= max_events, "nevt_test outside 0..110000");
  require(int64_t{testinfo.nsig_test} + testinfo.nbkgd_test <= max_events,
          "counts adding up to more than 110000 were accepted");
  // The counts take a line and every event starts on a new one.
  require(nevt == 0 || std::count(text.begin(), text.end(), '\n') >= nevt,
          "more events than lines after the counts");
  for (int32_t i = 1; i <= nevt; ++i) {
    const float* event = inputdat.evt_var[i - 1];
    require(event[52] == 0.0f, "word 53 of an event is not 0.0");
    require(event[53] == (i <= testinfo.nsig_test ? 1.0f : -1.0f), "event label not by position");
  }
  return 0;
}

}  // namespace bdt::fuzz
