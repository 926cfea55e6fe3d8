// The kept fuzz inputs, run through the fuzz entry functions: the corpora
// the fuzzers built (quick coverage of the readers' paths) and every input
// that once crashed, hung or broke an invariant, one test each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/entries/fuzz_entries.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

namespace fs = std::filesystem;

using Entry = int (*)(const uint8_t*, size_t);

struct Target {
  const char* name;  // folder name under the corpus and regression folders
  Entry entry;
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

// Each name serves as corpus folder, regression folder and part of a gtest name, so it must match
// the folders on disk and hold only letters, digits or underscores. A name without a folder yields
// an empty file list rather than an error.
constexpr Target kTargets[] = {
    {"model", fuzz::model_input},
    {"event", fuzz::event_input},
    {"ntp", fuzz::ntp_input},
    {"number", fuzz::number_input},
};

// The event reader prints its count line; gtest's output stays readable.
class QuietStdout {
 public:
  QuietStdout() {
    // Text already buffered goes to the real stdout before descriptor 1 is redirected.
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    // Flushing while descriptor 1 still points at /dev/null discards what the entry left in the
    // buffer; after the restore it would reach the terminal.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> files;
  // With the error code, a missing folder gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the replay order the same between runs.
  std::sort(files.begin(), files.end());
  return files;
}

void replay(Entry entry, const fs::path& file) {
  const std::string bytes = test::read_file(file.string());
  fuzz::describe_input(file.c_str());
  // The redirection lasts until this function returns, so gtest's own result lines stay visible.
  QuietStdout quiet;
  entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class Corpus : public ::testing::TestWithParam<Target> {};

TEST_P(Corpus, EveryInputRunsClean) {
  const auto files = files_in(fs::path(BDTEVAL_FUZZ_CORPUS_DIR) / GetParam().name);
  if (files.empty()) GTEST_SKIP() << "no corpus kept for " << GetParam().name;
  for (const fs::path& f : files) replay(GetParam().entry, f);
}

INSTANTIATE_TEST_SUITE_P(Kept, Corpus, ::testing::ValuesIn(kTargets),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

struct Finding {
  Target target;
  fs::path file;
};

// Runs when gtest registers the tests, before any test body, because its result decides which
// Regression tests exist.
std::vector<Finding> findings() {
  std::vector<Finding> all;
  for (const Target& t : kTargets)
    for (const fs::path& f : files_in(fs::path(BDTEVAL_FUZZ_REGRESSION_DIR) / t.name))
      all.push_back({t, f});
  return all;
}

void PrintTo(const Finding& f, std::ostream* os) { *os << f.file.string(); }

class Regression : public ::testing::TestWithParam<Finding> {};

TEST_P(Regression, RunsClean) { replay(GetParam().target.entry, GetParam().file); }

// Without this, gtest reports a failure when there are no kept findings and the suite is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Regression);
INSTANTIATE_TEST_SUITE_P(Found, Regression, ::testing::ValuesIn(findings()),
                         [](const auto& case_info) {
                           std::string name = std::string(case_info.param.target.name) + "_" +
                                              case_info.param.file.stem().string();
                           // Gtest names must be unique and hold only letters, digits and
                           // underscores. Stems such as "a-b" and "a_b" become the same name, so
                           // files of one target must differ in more than punctuation or
                           // extension.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace bdt::test
