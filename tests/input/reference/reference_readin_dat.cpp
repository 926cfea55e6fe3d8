/*
 * Loads the events into inputdat and their counts into testinfo. The first read takes the signal
 * and background counts, then each event is a read of its own that starts on a new line. Loading
 * goes on until the file ends or kMaxEvents events are stored, so the event total comes from what
 * was read and not from the two counts. Text that is no number and failed reads go to
 * input_failure, while a file that ends inside an event just ends the loading.
 */
#include <string>

#include "input/input_failure.h"
#include "output/report_line.h"
#include "state/analysis_state.h"
#include "state/clear.h"
#include "tests/input/reference/free_format.h"
#include "tests/input/reference/reference_readers.h"

namespace bdt::test::reference {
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
    // A null item counts as read but leaves count alone: nsig_test keeps its earlier value and
    // background its 0.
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
  // A slash in place of the signal count ends the read, so the background count is not asked for.
  if (read_count(reader, file, "signal count", testinfo.nsig_test))
    read_count(reader, file, "background count", background);
  reader.end_read();

  // Summed in 64 bits, since two int32 counts can overflow: 2000000000 + 2000000000 does not fit
  // in 32.
  const int64_t total = int64_t{testinfo.nsig_test} + background;
  if (total > kMaxEvents)
    input_failure(std::string(kEventFile) + ", line 1: the counts " +
                  std::to_string(testinfo.nsig_test) + " and " + std::to_string(background) +
                  " add up to " + std::to_string(total) + ", more than the " +
                  std::to_string(kMaxEvents) + " events the program holds");
}

// Reads the 52 values of event `event` (1-based); false when the file ends
// before the event is complete.
bool read_event(FreeFormatReader& reader, TextFile& file, int32_t event) {
  float* values = inputdat.evt_var[event - 1];
  // Drops repeats left over from the event before: with 60*1.5 the first 52 fill this event and
  // the other 8 do not run into the next.
  reader.begin_read();
  for (int v = 0; v < kEventVars; ++v) {
    float x;
    switch (reader.next_real(x)) {
      case FreeFormatReader::Item::value: values[v] = x; continue;
      case FreeFormatReader::Item::null: continue;
      // A break would leave only the switch. Moving v to the limit makes the continue end the
      // loop, and the remaining values keep what they held.
      case FreeFormatReader::Item::slash: v = kEventVars; continue;
      case FreeFormatReader::Item::end_of_file:
        if (file.failed()) read_error(file);
        // Values already stored stay in the row, but the caller does not count the event.
        return false;
      case FreeFormatReader::Item::bad:
        input_failure(where(reader) + ", event " + std::to_string(event) + ", value " +
                      std::to_string(v + 1) + ": found " + quoted(reader.item_text()) +
                      ", expected a real number");
    }
  }
  reader.end_read();
  return true;
}

}  // namespace

void readin_dat() {
  // Null items and a slash leave entries as they were, so the block is cleared before the read.
  // readin_dat_from does not do this itself.
  clear_block(inputdat);

  TextFile file;
  if (!file.open(kEventFile))
    input_failure(std::string("cannot open ") + kEventFile + ": " + file.error());
  readin_dat_from(file);
}

void readin_dat_from(TextFile& file) {
  FreeFormatReader reader(file);

  int32_t background = 0;  // stays 0 when the header read leaves it unset
  int32_t event = 1;
  for (; event <= kMaxEvents; ++event) {
    if (event == 1) read_counts(reader, file, background);
    if (!read_event(reader, file, event)) break;
    inputdat.evt_var[event - 1][52] = 0.0f;
    // The mark goes by position alone: with nsig_test 2, events 1 and 2 get 1 and event 3 onwards
    // gets -1.
    inputdat.evt_var[event - 1][53] = event <= testinfo.nsig_test ? 1.0f : -1.0f;
  }
  file.close();

  // Both ways out of the loop leave event one past the last complete one: a break at event 4 gives
  // 3, a full table gives kMaxEvents.
  testinfo.nevt_test = event - 1;
  testinfo.nbkgd_test += background;

  ReportLine("TOTAL/SGNL/BKGD_test=")
      .integer(testinfo.nevt_test)
      .integer(testinfo.nsig_test)
      .integer(testinfo.nbkgd_test)
      .print();
}

}  // namespace bdt::test::reference
