/*
 * Runs the recording build in a folder, loads its call log into a list of lines, and checks that
 * list against three things: the program's report, the ntuple schema and the layout plan. The tree
 * and event counts come from the report itself, so the expected rows and file size follow from
 * what the run says it read. The output file is recognised by its size and by a text at the start
 * of its last record.
 */
#include "tests/driver/recorded_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "format/ntuple_schema.h"
#include "output/ntuple_file_plan.h"

namespace bdt::test {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

namespace {

constexpr const char* kStandInText = "written by the recording stand-in\n";

// The integers after the '=' of the report line that starts with `label`.
std::vector<int32_t> report_integers(const std::string& out, const std::string& label) {
  // The newline and blank anchor the label to a line start; reading stops at the first token that
  // is not an integer.
  const size_t at = out.find("\n " + label);
  std::istringstream line(out.substr(out.find('=', at) + 1, out.find('\n', at + 1) - at));
  std::vector<int32_t> values;
  for (int32_t v; line >> v;) values.push_back(v);
  return values;
}

// Consecutive HFN calls as the plan counts them.
std::vector<format::RowRun> logged_rows(const std::vector<std::string>& calls) {
  std::vector<format::RowRun> runs;
  for (const std::string& call : calls) {
    int id = 0;
    long count = 1;
    // "HFN 10 x170" fills both values; "HFN 12" fills the id and leaves count at 1; other calls
    // fail on the literal text and are skipped. These two lines give the runs {0, 170} and {1, 1}.
    if (std::sscanf(call.c_str(), "HFN %d x%ld", &id, &count) < 1) continue;
    const int ntuple = id == 10 ? 0 : 1;
    if (!runs.empty() && runs.back().ntuple == ntuple) {
      runs.back().rows += static_cast<uint64_t>(count);
    } else {
      runs.push_back({ntuple, static_cast<uint64_t>(count)});
    }
  }
  return runs;
}

bool same_rows(const std::vector<format::RowRun>& a, const std::vector<format::RowRun>& b) {
  // Both sides are reduced to the same form first, since the log cannot show a run without rows:
  // {0, 5}, {1, 0}, {0, 3} becomes {0, 8}.
  auto nonempty = [](std::vector<format::RowRun> v) {
    std::erase_if(v, [](const format::RowRun& r) { return r.rows == 0; });
    // Runs of one ntuple that an empty run of the other separated are one.
    std::vector<format::RowRun> merged;
    for (const auto& r : v) {
      if (!merged.empty() && merged.back().ntuple == r.ntuple)
        merged.back().rows += r.rows;
      else
        merged.push_back(r);
    }
    return merged;
  };
  const auto x = nonempty(a), y = nonempty(b);
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
    return p.ntuple == q.ntuple && p.rows == q.rows;
  });
}

}  // namespace

void expect_stand_in_file(const std::string& file, uint64_t planned_bytes) {
  ASSERT_EQ(file.size(), planned_bytes);
  // Keeps the subtraction below from wrapping on a file shorter than one record.
  ASSERT_GE(file.size(), format::kRecordBytes);
  EXPECT_EQ(file.substr(file.size() - format::kRecordBytes, std::strlen(kStandInText)),
            kStandInText)
      << "not the file the stand-in wrote";
}

Recorded run_recorded(const ScratchDir& dir, const std::string& writes) {
  // The log gets a folder of its own, so it does not count among the files the run leaves in dir.
  ScratchDir log;
  Recorded r;
  std::vector<std::string> env = {"BDTEVAL_HBOOK_LOG=" + log.file("calls")};
  if (!writes.empty()) env.push_back("BDTEVAL_HBOOK_WRITES=" + writes);
  r.result = run_program({BDTEVAL_RECORDING_BIN}, dir.path(), env);
  std::istringstream lines(log.read("calls"));
  for (std::string line; std::getline(lines, line);) r.calls.push_back(line);
  return r;
}

std::vector<std::string> files_besides_inputs(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "test.dat" && name != "treeindex.dat") names.push_back(name);
  }
  // Directory iteration has no fixed order, and callers compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

void expect_complete_sequence(const Recorded& r, const ScratchDir& dir, const char* option,
                              int32_t iquest10) {
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  const std::string& out = r.result.out;
  // The event count line and the four header lines come before HROPEN.
  size_t header_end = 0;
  for (int line = 0; line < 5; ++line) header_end = out.find('\n', header_end) + 1;
  // Five opening calls and three closing ones; with fewer, the indices from both ends would
  // overlap or run out of range.
  ASSERT_GE(r.calls.size(), 8u);
  EXPECT_EQ(r.calls[0], "HLIMIT 1000000");
  EXPECT_EQ(r.calls[1], "HCDIR \"//PAWC\" \" \"");
  EXPECT_THAT(
      r.calls[2],
      MatchesRegex(std::string("HROPEN 2 \"RWN\" \"trelvander\\.ntp\\.tmp-[a-z0-9]{6}\" \"") +
                   option + "\" 1024 IQUEST\\(10\\)=" + std::to_string(iquest10) +
                   " exists=yes stdout=" + std::to_string(header_end)));
  for (size_t i = 0; i < format::kNtuples.size(); ++i) {
    const format::NtupleSchema& nt = format::kNtuples[i];
    EXPECT_EQ(r.calls[3 + i], "HBOOKN " + std::to_string(nt.id) + " \"" + std::string(nt.title) +
                                  "\" " + std::to_string(nt.columns()) + " \"RWN\" 1024 \"" +
                                  std::string(format::tag_fields(nt).view()) + "\"");
  }
  const size_t n = r.calls.size();
  EXPECT_EQ(r.calls[n - 3], "HCDIR \"//RWN\" \" \"");
  EXPECT_EQ(r.calls[n - 2], "HROUT 0 \" \"");
  EXPECT_EQ(r.calls[n - 1], "HREND \"RWN\"");
  // A report line without a number makes at(0) throw, which ends the test as failed.
  const int32_t trees = report_integers(out, "tree/leaf # =").at(0);
  const int32_t events = report_integers(out, "nevt_test =").at(0);
  EXPECT_TRUE(same_rows(logged_rows(r.calls), rows_of_run(trees, events)))
      << "the rows do not come as the plan counts them";
  // The file HROPEN was given took the final name; nothing else is left.
  expect_stand_in_file(dir.read("trelvander.ntp"), plan_run_file(trees, events).bytes);
  // A temporary file left behind would show up here as a second name.
  EXPECT_EQ(files_besides_inputs(dir), std::vector<std::string>{"trelvander.ntp"});
}

}  // namespace bdt::test
