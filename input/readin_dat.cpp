#include <cstring>
#include <string>

#include "input/free_format.h"
#include "input/input_failure.h"
#include "input/input_warnings.h"
#include "input/readers.h"
#include "output/report_line.h"
#include "state/analysis_state.h"
#include "state/clear.h"

namespace bdt {
namespace {

std::string where(const FreeFormatReader& reader) {
  return std::string(kEventFile) + ", line " + std::to_string(reader.item_line());
}

[[noreturn]] void read_error(const TextFile& file) {
  input_failure(std::string("cannot read ") + kEventFile + ": " + file.error());
}

// One count of the header read; false once a slash has ended the read.
bool read_count(FreeFormatReader& reader, TextFile& file, const char* what, int32_t& count) {
  switch (reader.next_integer(count)) {
    case FreeFormatReader::Item::value:
    case FreeFormatReader::Item::null: return true;
    case FreeFormatReader::Item::slash: return false;
    case FreeFormatReader::Item::end_of_file:
      if (file.failed()) read_error(file);
      input_failure(std::string(kEventFile) + ": the file ends at line " +
                    std::to_string(file.line()) + " before the " + what +
                    " (expected two integers: signal and background counts)");
    case FreeFormatReader::Item::bad: break;
  }
  input_failure(where(reader) + ", " + what + ": found " + quoted(reader.item_text()) +
                ", expected an integer");
}

void read_counts(FreeFormatReader& reader, TextFile& file, int32_t& background) {
  reader.begin_read();
  if (read_count(reader, file, "signal count", testinfo.nsig_test))
    read_count(reader, file, "background count", background);
  reader.end_read();

  const int64_t total = int64_t{testinfo.nsig_test} + background;
  if (total > max_events)
    input_failure(std::string(kEventFile) + ", line 1: the counts " +
                  std::to_string(testinfo.nsig_test) + " and " + std::to_string(background) +
                  " add up to " + std::to_string(total) + ", more than the " +
                  std::to_string(max_events) + " events the program holds");
}

// Reads the 52 values of event `event` (1-based); false when the file ends
// before the event is complete.
bool read_event(FreeFormatReader& reader, TextFile& file, int32_t event) {
  float* values = inputdat.evt_var[event - 1];
  // Entries a null or a slash passes keep 0. Cleared here rather than all
  // at once before the reading, so that each row is written while in cache.
  std::memset(values, 0, sizeof inputdat.evt_var[0]);
  reader.begin_read();
  const FreeFormatReader::Reals read = reader.read_reals(values, event_vars);
  switch (read.stop) {
    case FreeFormatReader::Item::value:  // all read
    case FreeFormatReader::Item::null:   // not a stop; listed for completeness
    case FreeFormatReader::Item::slash:  // the rest keep their values
      break;
    case FreeFormatReader::Item::end_of_file:
      if (file.failed()) read_error(file);
      return false;
    case FreeFormatReader::Item::bad:
      input_failure(where(reader) + ", event " + std::to_string(event) + ", value " +
                    std::to_string(read.done + 1) + ": found " + quoted(reader.item_text()) +
                    ", expected a real number");
  }
  reader.end_read();
  return true;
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
  if (begun < max_events)
    std::memset(inputdat.evt_var[begun], 0,
                sizeof inputdat.evt_var[0] * static_cast<size_t>(max_events - begun));
}

void readin_dat_from(TextFile& file) {
  FreeFormatReader reader(file);

  int32_t background = 0;  // stays 0 when the header read leaves it unset
  int32_t event = 1;
  for (; event <= max_events; ++event) {
    if (event == 1) read_counts(reader, file, background);
    if (!read_event(reader, file, event)) break;
    inputdat.evt_var[event - 1][52] = 0.0f;
    inputdat.evt_var[event - 1][53] = event <= testinfo.nsig_test ? 1.0f : -1.0f;
  }
  file.close();

  testinfo.nevt_test = event - 1;
  testinfo.nbkgd_test += background;
  check_event_counts(testinfo.nevt_test, testinfo.nsig_test, background, event > max_events);

  ReportLine("TOTAL/SGNL/BKGD_test=")
      .integer(testinfo.nevt_test)
      .integer(testinfo.nsig_test)
      .integer(testinfo.nbkgd_test)
      .print();
}

}  // namespace bdt
