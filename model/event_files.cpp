/*
 * Reads event files for library callers through EventParser, rethrowing its InputError as
 * ModelError with the same text. The constructor opens the file and takes the counts line if one
 * is expected, read then fills rows block by block, and read_events repeats that until a short
 * block and adds the labels.
 */
#include <bdteval/model.h>

#include <cstring>

#include "input/event_parser.h"
#include "input/text_file.h"

namespace bdt {

struct EventReader::State {
  std::string name;
  TextFile file;
  // Built from file and name, so both must stay declared above it.
  EventParser parser{file, name.c_str()};
  bool counts;
  int32_t signal = 0, background = 0;
  int64_t read = 0;
  bool ended = false;

  State(const std::string& path, bool with_counts)
      : name(path == "-" ? "standard input" : path), counts(with_counts) {}
};

EventReader::EventReader(const std::string& path, bool counts)
    : state_(std::make_unique<State>(path, counts)) {
  State& s = *state_;
  if (!s.file.open(path == "-" ? "/dev/stdin" : path.c_str()))
    throw ModelError("cannot open " + s.name + ": " + s.file.error());
  if (counts) try {
      s.parser.read_counts(s.signal, s.background);
    } catch (const InputError& e) { throw ModelError(e.what()); }
}

EventReader::~EventReader() = default;

size_t EventReader::read(float* values, size_t max) {
  State& s = *state_;
  size_t n = 0;
  try {
    for (; n < max && !s.ended; ++n) {
      float* row = values + n * Model::kValues;
      std::memset(row, 0, sizeof(float) * Model::kValues);
      // Events are numbered from 1 through the whole file, not per call.
      if (!s.parser.read_event(row, s.read + 1)) {
        // Kept for later calls, which then return 0 without touching the closed file.
        s.ended = true;
        s.parser.close();
        break;
      }
      ++s.read;
    }
  } catch (const InputError& e) { throw ModelError(e.what()); }
  return n;
}

int32_t EventReader::signal_count() const { return state_->signal; }
int32_t EventReader::background_count() const { return state_->background; }
int64_t EventReader::events_read() const { return state_->read; }

EventSample read_events(const std::string& path) {
  EventReader reader(path, true);
  EventSample sample;
  sample.signal_count = reader.signal_count();
  sample.background_count = reader.background_count();
  constexpr size_t kBlock = 4096;
  for (;;) {
    const size_t at = sample.values.size();
    sample.values.resize(at + kBlock * Model::kValues);
    const size_t n = reader.read(sample.values.data() + at, kBlock);
    sample.values.resize(at + n * Model::kValues);
    // A block not filled means the end: 5000 events come as 4096 and 904, while exactly 4096 take
    // a second read that returns 0.
    if (n < kBlock) break;
  }
  const size_t n = sample.values.size() / Model::kValues;
  sample.labels.resize(n);
  for (size_t i = 0; i < n; ++i)
    sample.labels[i] = static_cast<int64_t>(i) < sample.signal_count ? 1.0f : -1.0f;
  return sample;
}

}  // namespace bdt
