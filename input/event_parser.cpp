/*
 * Reads the two leading counts, then one event per call, turning the reader's Item results into
 * return values or InputError messages. read_counts has to come first, as both take their text
 * from the same file position. A successful read runs from begin_read to end_read, which finishes
 * the line and reports what was left on it.
 */
#include "input/event_parser.h"

#include <string>

#include "input/input_failure.h"
#include "state/analysis_state.h"

namespace bdt {

void EventParser::read_error() const {
  throw InputError(std::string("cannot read ") + name_ + ": " + file_.error());
}

// One count of the header read; false once a slash has ended the read.
bool EventParser::read_count(const char* what, int32_t& count) {
  switch (reader_.next_integer(count)) {
    case FreeFormatReader::Item::value:
    case FreeFormatReader::Item::null: return true;
    case FreeFormatReader::Item::slash: return false;
    case FreeFormatReader::Item::end_of_file:
      // A failed read also arrives as end_of_file, so it is told apart here before the file is
      // called too short.
      if (file_.failed()) read_error();
      throw InputError(std::string(name_) + ": the file ends at line " +
                       std::to_string(file_.line()) + " before the " + what +
                       " (expected two integers: signal and background counts)");
    case FreeFormatReader::Item::bad: break;
  }
  throw InputError(std::string(name_) + ", line " + std::to_string(reader_.item_line()) + ", " +
                   what + ": found " + quoted(reader_.item_text()) + ", expected an integer");
}

void EventParser::read_counts(int32_t& signal, int32_t& background) {
  reader_.begin_read();
  if (read_count("signal count", signal)) read_count("background count", background);
  const FreeFormatReader::LineRest rest = reader_.end_read();
  // A missing line feed alone proves nothing: the counts may stand on an unterminated last line.
  only_carriage_returns_ = !rest.line_feed && rest.carriage_return;
}

bool EventParser::read_event(float* values, int64_t event) {
  reader_.begin_read();
  const FreeFormatReader::Reals read = reader_.read_reals(values, kEventVars);
  switch (read.stop) {
    case FreeFormatReader::Item::value:  // all read
    case FreeFormatReader::Item::null:   // not a stop; listed for completeness
    case FreeFormatReader::Item::slash:  // the rest keep their values
      break;
    case FreeFormatReader::Item::end_of_file:
      if (file_.failed()) read_error();
      // Entries read before the end have already overwritten their places in values.
      return false;
    case FreeFormatReader::Item::bad:
      // done counts the entries before the bad one: with 2 done, the message names value 3.
      throw InputError(std::string(name_) + ", line " + std::to_string(reader_.item_line()) +
                       ", event " + std::to_string(event) + ", value " +
                       std::to_string(read.done + 1) + ": found " + quoted(reader_.item_text()) +
                       ", expected a real number");
  }
  // After a slash the rest of the line is a comment; otherwise values
  // there are lost.
  const FreeFormatReader::LineRest rest = reader_.end_read();
  ignored_values_ += rest.values;
  // Adds at most 1 per event: three extra values raise ignored_values_ by 3 and this by 1.
  ignored_lines_ += rest.values > 0;
  return true;
}

}  // namespace bdt
