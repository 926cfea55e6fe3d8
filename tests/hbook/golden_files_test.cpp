// The layer must write, for the same rows and the same clock, exactly the
// bytes the real library wrote: every reference file is rebuilt from the
// rows it holds (replayed in the program's HFN order) and compared whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "golden_rows.h"
#include "layer_run.h"

namespace bdt::hbook::test {
namespace {

namespace fs = std::filesystem;

// Describes the first differing word by record and word, and how many differ.
std::string first_difference(const std::vector<unsigned char>& expected,
                             const std::vector<unsigned char>& actual) {
  std::ostringstream out;
  if (expected.size() != actual.size()) {
    out << "size " << actual.size() << " instead of " << expected.size() << "; ";
  }
  size_t differing = 0, first = 0;
  const size_t n = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < n; i += 4) {
    if (std::memcmp(&expected[i], &actual[i], 4) != 0 && differing++ == 0) first = i;
  }
  if (differing > 0) {
    auto word = [](const std::vector<unsigned char>& b, size_t i) {
      char hex[9];
      std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", b[i], b[i + 1], b[i + 2], b[i + 3]);
      return std::string(hex);
    };
    out << differing << " words differ, first at record " << first / 4096 + 1 << " word "
        << first % 4096 / 4 + 1 << ": " << word(actual, first) << " instead of "
        << word(expected, first);
  }
  return out.str();
}

struct GoldenCase {
  std::string name;
  std::string ntp;
  std::vector<RowCall> calls;
  std::string option;
  int32_t quota;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoldenCase> golden_cases() {
  std::vector<GoldenCase> cases;
  std::vector<fs::path> dirs;
  for (const auto& entry : fs::directory_iterator(BDTEVAL_GOLDEN_DIR)) {
    if (fs::exists(entry.path() / "trelvander.ntp")) dirs.push_back(entry.path());
  }
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs) {
    cases.push_back({dir.filename().string(), (dir / "trelvander.ntp").string(),
                     program_call_order(read_dump((dir / "trelvander.dump").string())), "N", 0});
  }
  for (const char* name : {"tiny", "g20k"}) {
    const fs::path base = fs::path(BDTEVAL_GOLDEN_QE_DIR);
    cases.push_back({std::string("qe_") + name, (base / name / "trelvander.ntp").string(),
                     read_rows_file((base / (std::string(name) + ".rows")).string()), "NQE",
                     100000});
  }
  return cases;
}

class GoldenFile : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFile, IsRebuiltByteForByte) {
  const GoldenCase& c = GetParam();
  ScratchDir scratch;
  const std::string path = scratch.file("trelvander.ntp");
  LayerRun run(path, c.option, c.quota);
  for (const RowCall& call : c.calls) run.fill(call);
  run.finish();
  const auto expected = read_bytes(c.ntp);
  const auto actual = read_bytes(path);
  EXPECT_TRUE(expected == actual) << first_difference(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(AllReferenceRuns, GoldenFile, ::testing::ValuesIn(golden_cases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace bdt::hbook::test
