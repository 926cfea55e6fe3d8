/*
 * Starts either build of bdteval under a stopped clock, so that the files of two runs can be
 * compared byte for byte, and sorts standard output line by line into library messages and report.
 * The inputs must be generated in a folder before a run there. The file a run leaves is then read
 * back and its rows are compared with the sums of the layout plan.
 */
#include "tests/driver/packlib_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "output/ntuple_file_plan.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::test {

ProgramResult run_pinned(Backend backend, const std::string& dir) {
  const char* program = backend == Backend::packlib ? BDTEVAL_BIN : BDTEVAL_BUNDLED_BIN;
  // -f: the clock stands still; a run of minutes would otherwise date its
  // later records a minute on.
  return run_program({"faketime", "-f", "2030-01-01 12:00:00", program}, dir, {"TZ=UTC"});
}

namespace {

// The lines of `out` that are the library's (or, with `theirs` false, not).
std::string lines_of(const std::string& out, bool theirs) {
  std::string kept;
  for (size_t at = 0; at < out.size();) {
    // Without a final newline find gives npos and the minimum makes the end out.size(): "ab" ends
    // at min(npos, 1) + 1 = 2.
    const size_t end = std::min(out.find('\n', at), out.size() - 1) + 1;
    const std::string_view line(out.data() + at, end - at);
    if ((line.starts_with(" RZ") || line.starts_with("  ")) == theirs) kept += line;
    at = end;
  }
  return kept;
}

}  // namespace

std::string library_lines(const std::string& out) { return lines_of(out, true); }
std::string without_library_lines(const std::string& out) { return lines_of(out, false); }

void generate(const ScratchDir& dir, int seed, int trees, int nodes, int signal, int background) {
  const auto gen =
      run_program({BDTGEN_BIN, "--seed", std::to_string(seed), "--trees", std::to_string(trees),
                   "--nodes", std::to_string(nodes), "--signal", std::to_string(signal),
                   "--background", std::to_string(background), dir.path()},
                  "");
  // A fatal failure leaves just this function; the calling test goes on.
  ASSERT_EQ(gen.status, 0) << gen.err;
}

void expect_read_back_whole(const std::string& path, int32_t trees, int32_t events) {
  uint64_t expected[2] = {0, 0};
  // Runs of one ntuple are summed: index 0 goes with id 10, index 1 with id 12.
  for (const auto& run : rows_of_run(trees, events)) expected[run.ntuple] += run.rows;
  try {
    const auto file = ntp::NtupleFile::open(path);
    const int32_t ids[2] = {10, 12};
    for (int i = 0; i < 2; ++i) {
      const ntp::NtupleInfo* nt = file.find(ids[i]);
      ASSERT_NE(nt, nullptr) << "no ntuple " << ids[i];
      EXPECT_EQ(nt->entries, expected[i]) << "ntuple " << ids[i];
      uint64_t rows = 0;
      auto reader = file.rows(*nt);
      // An empty row marks the end; the rows are counted apart from the entry count the file
      // states.
      for (auto row = reader.next(); !row.empty(); row = reader.next()) ++rows;
      EXPECT_EQ(rows, expected[i]) << "rows of ntuple " << ids[i] << " read back";
    }
  } catch (const ntp::Error& e) { ADD_FAILURE() << path << ": " << e.what(); }
}

}  // namespace bdt::test
