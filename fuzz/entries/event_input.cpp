// test.dat through the free-format event reader, and through the reader it
// replaced (tests/input/reference), which must leave the same.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/entries/support.h"
#include "input/readers.h"
#include "input/text_file.h"
#include "state/analysis_state.h"
#include "tests/input/reference/reference_readers.h"

namespace bdt::fuzz {
namespace {

constexpr size_t kRowFloats = sizeof inputdat.evt_var[0] / sizeof(float);

// What a read leaves: the refusal (empty if none), the counts and the rows
// of the events read (and the one after, which a read may have begun).
struct Outcome {
  std::string refusal;
  Testinfo counts;
  std::vector<float> rows;
};

// `cleared_rows` rows are cleared first, as a run's block starts cleared:
// the former reader clears no row itself and leaves the entries a null or a
// slash passes as they are, and a refusal before the first event leaves the
// first row as it was.
template <typename Read>
Outcome read_with(size_t cleared_rows, Read read) {
  std::memset(inputdat.evt_var, 0, cleared_rows * sizeof inputdat.evt_var[0]);
  Outcome outcome;
  testinfo = {};  // a run starts from zero counts; nbkgd_test is added to
  try {
    read();
  } catch (const InputRefused& refusal) { outcome.refusal = refusal.what(); }
  outcome.counts = testinfo;
  const int32_t rows = std::clamp(testinfo.nevt_test + 1, 0, kMaxEvents);
  const float* first = inputdat.evt_var[0];
  outcome.rows.assign(first, first + static_cast<size_t>(rows) * kRowFloats);
  return outcome;
}

// The former reader refuses items longer than 4096 bytes, valid numbers
// among them; those inputs are left out of the comparison.
bool has_long_item(std::string_view text) {
  size_t run = 0;
  for (const char c : text) {
    run = (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == ',' || c == '/') ? 0 : run + 1;
    if (run > 4096) return true;
  }
  return false;
}

}  // namespace

int event_input(const uint8_t* data, size_t size) {
  throw_on_input_failure();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Outcome got = read_with(1, [&] {
    TextFile file;
    file.open_bytes(kEventFile, text);
    readin_dat_from(file);
  });
  if (!has_long_item(text)) {
    // Every row compared: the program's reader wrote them all.
    const Outcome former = read_with(got.rows.size() / kRowFloats, [&] {
      test::reference::TextFile file;
      file.open_bytes(kEventFile, text);
      test::reference::readin_dat_from(file);
    });
    require(got.refusal == former.refusal, "the former reader refuses otherwise");
    require(std::memcmp(&got.counts, &former.counts, sizeof got.counts) == 0,
            "the former reader counts otherwise");
    require(got.rows == former.rows ||
                std::memcmp(got.rows.data(), former.rows.data(), got.rows.size() * 4) == 0,
            "the former reader reads other values");
  }
  if (!got.refusal.empty()) return 0;
  testinfo = got.counts;
  const int32_t nevt = testinfo.nevt_test;
  require(nevt >= 0 && nevt <= kMaxEvents, "nevt_test outside 0..110000");
  require(int64_t{testinfo.nsig_test} + testinfo.nbkgd_test <= kMaxEvents,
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
