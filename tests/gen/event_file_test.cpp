// Shape of a generated test.dat: the counts line, then one line of 52
// plain ASCII values per event, with plausible energy, radius and distance
// to the wall.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "model_text.h"
#include "tools/gen/generate.h"

namespace {

struct EventCase {
  int signal;
  int background;
  const char* counts_line;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << "counts " << c.counts_line; }

class EventFile : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventFile, CountsLineThenOneLineOf52ValuesPerEvent) {
  const EventCase& c = GetParam();
  bdt::gen::Options o;
  o.seed = 5;
  o.trees = 0;
  o.signal = c.signal;
  o.background = c.background;
  const std::string text = bdt::gen::generate(o).test;

  const auto lines = bdt::gen::test::split_lines(text);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + c.signal + c.background));
  EXPECT_EQ(lines[0], c.counts_line);

  // Only what a free-format reader takes: digits, point, sign, blank, E.
  EXPECT_EQ(text.find_first_not_of("0123456789.-+E \n"), std::string::npos);

  const auto events = bdt::gen::test::read_events(text);
  for (std::size_t i = 0; i < events.events.size(); ++i) {
    const auto& e = events.events[i];
    ASSERT_EQ(e.size(), 52u) << "event " << i + 1;
    EXPECT_GT(e[49], 0.0) << "energy of event " << i + 1;
    EXPECT_GT(e[50], 0.0) << "radius of event " << i + 1;
    EXPECT_GT(e[51], 0.0) << "rtowall of event " << i + 1;
    EXPECT_LE(e[50] + e[51], 550.0 + 0.01) << "vertex outside the detector, event " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, EventFile,
                         ::testing::Values(EventCase{0, 0, "0 0"}, EventCase{3, 2, "3 2"},
                                           EventCase{0, 17, "0 17"}, EventCase{250, 0, "250 0"},
                                           EventCase{1000, 1000, "1000 1000"}));

}  // namespace
