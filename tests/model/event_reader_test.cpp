// EventReader::events_read counts the events handed out so far: batch by
// batch, not the counts of the first line, not an event the file breaks
// off, and no further once the end is reached.
#include <bdteval/model.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

// Value v (0-based) of event e (1-based) is e * 100 + v.
std::string event_line(int e) {
  std::string line;
  for (int v = 0; v < Model::kValues; ++v) line += std::to_string(e * 100 + v) + " ";
  return line + "\n";
}

TEST(EventReader, EventsReadCountsWhatTheBatchesHandedOut) {
  test::ScratchDir dir;
  std::string text = "2 1\n";  // counts the reading does not go by
  for (int e = 1; e <= 5; ++e) text += event_line(e);
  text += "1.0 2.0\n";  // an event the file breaks off
  dir.write("test.dat", text);

  EventReader reader(dir.file("test.dat"), true);
  EXPECT_EQ(reader.events_read(), 0);
  std::vector<float> batch(2 * Model::kValues);
  // What each read of up to two events returns, and events_read after it.
  const std::vector<std::pair<size_t, int64_t>> expected = {{2, 2}, {2, 4}, {1, 5}, {0, 5}, {0, 5}};
  int64_t before = 0;
  for (const auto& [returned, read] : expected) {
    ASSERT_EQ(reader.read(batch.data(), 2), returned);
    EXPECT_EQ(reader.events_read(), read);
    if (returned > 0) {
      // The batch starts with the event after those read before it.
      EXPECT_EQ(batch[0], static_cast<float>((before + 1) * 100));
    }
    before = read;
  }
  EXPECT_EQ(reader.signal_count(), 2);
  EXPECT_EQ(reader.background_count(), 1);
}

TEST(EventReader, EventsReadIsZeroForAFileWithoutEvents) {
  test::ScratchDir dir;
  dir.write("empty.dat", "");
  dir.write("counts_only.dat", "0 0\n");
  for (const auto& [file, counts] : {std::pair{"empty.dat", false}, {"counts_only.dat", true}}) {
    EventReader reader(dir.file(file), counts);
    std::vector<float> batch(Model::kValues);
    EXPECT_EQ(reader.read(batch.data(), 1), 0u) << file;
    EXPECT_EQ(reader.events_read(), 0) << file;
  }
}

}  // namespace
}  // namespace bdt
