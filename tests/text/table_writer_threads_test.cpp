// The table writer's threads: made once, kept for every round, as many as
// asked for at most, and the text the same as one thread writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/text/file_text.h"
#include "tools/text/table_writer.h"

namespace bdt::text {
namespace {

size_t threads_of_this_process() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++n;
  }
  return n;
}

// Rows enough for ten rounds of four blocks; the threads alive during the
// last of them.
std::string write_rounds(unsigned threads, size_t& threads_seen, unsigned& helpers) {
  std::FILE* tmp = std::tmpfile();
  EXPECT_NE(tmp, nullptr);
  {
    OutputSink sink(fileno(tmp));
    TableWriter table(sink, TableFormat::csv, ValueStyle::hex, 2, threads);
    table.header({"a", "b"});
    for (uint32_t r = 0; r < 10 * 4 * 8192 + 5; ++r) table.row(std::vector<uint32_t>{r, ~r});
    threads_seen = threads_of_this_process();
    table.finish();
    helpers = table.helpers();
    sink.flush();
  }
  return test::read_and_close(tmp);
}

TEST(TableWriterThreads, AreMadeOnceAndKeptForEveryRound) {
  // A sanitizer may start a thread of its own with the first one made.
  std::thread([] {}).join();
  const size_t before = threads_of_this_process();
  size_t alone_seen = 0, pool_seen = 0;
  unsigned alone_helpers = 0, pool_helpers = 0;
  const std::string alone = write_rounds(1, alone_seen, alone_helpers);
  const std::string pooled = write_rounds(4, pool_seen, pool_helpers);
  EXPECT_EQ(alone_helpers, 0u);
  EXPECT_EQ(pool_helpers, 3u);
  EXPECT_EQ(alone_seen, before);
  EXPECT_EQ(pool_seen, before + 3);
  EXPECT_TRUE(pooled == alone) << "the text differs with threads";
  EXPECT_EQ(threads_of_this_process(), before) << "threads left running";
}

}  // namespace
}  // namespace bdt::text
