// The test.dat parser: the line of the two counts, then events of 52 values
// each, in the free format, one event at a time and any number of them; a
// failure is thrown as InputError with the message the program prints. The
// program's readin_dat fills evt_var through it, the model library and
// bdtscore read events of any count with it.
#pragma once

#include <cstdint>

#include "input/free_format.h"
#include "input/input_error.h"
#include "input/text_file.h"

namespace bdt {

class EventParser {
 public:
  // `name`: the file as the messages name it.
  EventParser(TextFile& file, const char* name) : file_(file), name_(name), reader_(file) {}

  // The signal and background counts of the first line. A count the line
  // leaves unset (a null, or after a slash) keeps its value.
  void read_counts(int32_t& signal, int32_t& background);

  // The next event's 52 values into values[0 .. 51], each event starting on
  // a new line; entries a null or a slash passes keep their values. False
  // when the file ends before the event is complete. `event` (1-based)
  // names it in a message.
  bool read_event(float* values, int64_t event);

  void close() { file_.close(); }

  // What the reading passed over without reading, for warnings: values
  // after an event's 52nd on the line holding it (and the lines they were
  // on), and whether the counts' line took the whole file, carriage
  // returns but no line feed in it.
  int64_t ignored_values() const { return ignored_values_; }
  int64_t ignored_lines() const { return ignored_lines_; }
  bool only_carriage_returns() const { return only_carriage_returns_; }

 private:
  bool read_count(const char* what, int32_t& count);
  [[noreturn]] void read_error() const;

  TextFile& file_;
  const char* name_;
  FreeFormatReader reader_;
  int64_t ignored_values_ = 0;
  int64_t ignored_lines_ = 0;
  bool only_carriage_returns_ = false;
};

}  // namespace bdt
