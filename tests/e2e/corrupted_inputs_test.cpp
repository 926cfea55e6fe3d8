// Damaged copies of real input files: whatever the bytes, a run either
// succeeds or ends with one diagnostic line and the input-failure status,
// never with a crash (run this under the sanitizers to see memory faults).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

namespace fs = std::filesystem;

// Small deterministic generator: the same damage on every machine.
struct Lcg {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
};

// Bytes that mean something to the readers, and some that mean nothing.
constexpr char kInteresting[] =
    " \n,/*+-.0123456789EeDdQ;\t\r\x00\xff"
    "9x";

std::string damage(std::string text, Lcg& rng) {
  const int edits = 1 + static_cast<int>(rng.next() % 3);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    const size_t at = rng.next() % text.size();
    const char byte = kInteresting[rng.next() % (sizeof kInteresting - 1)];
    switch (rng.next() % 4) {
      case 0: text[at] = byte; break;
      case 1: text.insert(at, 1, byte); break;
      case 2: text.erase(at, 1 + rng.next() % 8); break;
      case 3: text.resize(at); break;  // cut short
    }
  }
  return text;
}

void expect_clean_outcome(const test::ProgramResult& r, const std::string& what) {
  ASSERT_LT(r.status, 128) << what << ": ended by signal " << r.status - 128 << "\n" << r.err;
  if (r.status == 0) {
    // At most warnings about what the damage made of the file (counts that
    // disagree with the events, values after an event's 52nd, a negative
    // count, lines run together), one line each.
    std::istringstream lines(r.err);
    int warnings = 0;
    for (std::string line; std::getline(lines, line); ++warnings)
      EXPECT_EQ(line.rfind("bdteval: warning: ", 0), 0u) << what << "\n" << r.err;
    EXPECT_LE(warnings, 4) << what << "\n" << r.err;
  } else {
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("bdteval: ", 0), 0u) << what << "\n" << r.err;
  }
}

TEST(CorruptedInputs, NeverCrash) {
  struct Source {
    const char* golden_case;
    const char* damaged;  // which of the two inputs is damaged
    int copies;
  };
  const Source sources[] = {
      {"walk_rules", "treeindex.dat", 80},    {"walk_rules", "test.dat", 50},
      {"ff_layout", "test.dat", 80},          {"header_forms", "treeindex.dat", 50},
      {"trees25_leaf3", "treeindex.dat", 50},
  };
  ASSERT_TRUE(fs::is_directory(BDTEVAL_GOLDEN_DIR)) << BDTEVAL_GOLDEN_DIR << " missing";
  Lcg rng{20261218};
  for (const Source& s : sources) {
    const fs::path golden = fs::path(BDTEVAL_GOLDEN_DIR) / s.golden_case;
    const std::string original = test::read_file(golden / s.damaged);
    for (int copy = 0; copy < s.copies; ++copy) {
      test::ScratchDir dir;
      for (const char* input : {"treeindex.dat", "test.dat"})
        fs::copy_file(golden / input, dir.file(input));
      dir.write(s.damaged, damage(original, rng));
      const auto result = test::run_program({BDTEVAL_BIN}, dir.path());
      expect_clean_outcome(
          result, std::string(s.golden_case) + "/" + s.damaged + " copy " + std::to_string(copy));
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace bdt::test
