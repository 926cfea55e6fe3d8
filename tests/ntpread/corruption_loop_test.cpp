// Thousands of seeded single-word and single-byte corruptions of golden
// files: each must read cleanly or end in ntp::Error. A crash, a sanitizer
// report or any other exception fails the test. (The ntp fuzz target goes
// deeper.)
#include <gtest/gtest.h>

#include <random>

#include "tests/ntpread/file_image.h"
#include "tests/ntpread/golden_cases.h"
#include "tests/ntpread/read_everything.h"
#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {
namespace {

using test::FileImage;

struct LoopCase {
  const char* golden;
  int mutations;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.golden; }

// Values that tend to break a reader: zero, one, limits, sign bits.
constexpr uint32_t kNasty[] = {0,          1,          2,       3,        0x7FFFFFFF,
                               0x80000000, 0xFFFFFFFF, 0xFFFF,  0x10000,  1023,
                               1024,       1025,       0xFFFFF, 0x100000, 0x7FFF};

class CorruptionLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(CorruptionLoop, EveryCorruptionReadsOrFailsCleanly) {
  FileImage image(test::golden_file(GetParam().golden));
  const std::vector<uint64_t> structure = image.structural_words();
  const uint64_t size = image.bytes().size();
  std::mt19937_64 rng(0x6e747064756d70);  // fixed: failures must reproduce
  int errors = 0, successes = 0;
  for (int i = 0; i < GetParam().mutations; ++i) {
    const uint64_t choice = rng() % 100;
    // Mostly words that carry structure; some anywhere in the file.
    const uint64_t off =
        choice < 85 ? structure[rng() % structure.size()] : (rng() % (size / 4)) * 4;
    const uint32_t original = image.word_at(off);
    uint32_t damaged = original;
    uint64_t length = size;
    std::string what;
    switch (rng() % 6) {
      case 0: damaged = kNasty[rng() % std::size(kNasty)]; break;
      case 1: damaged = original ^ (1u << (rng() % 32)); break;
      case 2:
        damaged = original + static_cast<uint32_t>(static_cast<int32_t>(rng() % 9) - 4);
        break;
      case 3:
        damaged = original ^ (static_cast<uint32_t>(rng() % 255 + 1) << (8 * (rng() % 4)));
        break;
      case 4: damaged = static_cast<uint32_t>(rng()); break;
      default: length = rng() % size; break;  // truncation
    }
    image.set_word_at(off, damaged);
    try {
      read_everything(std::span(image.view()).first(length));
      ++successes;
    } catch (const Error&) { ++errors; } catch (const std::exception& e) {
      ADD_FAILURE() << "mutation " << i << " (byte " << off << ": " << std::hex << original
                    << " -> " << damaged << std::dec << ", length " << length
                    << ") threw a non-reader exception: " << e.what();
    }
    image.set_word_at(off, original);
  }
  // Both outcomes must occur, or the loop is not exercising the checks.
  RecordProperty("errors", errors);
  RecordProperty("successes", successes);
  EXPECT_GT(errors, GetParam().mutations / 10);
  EXPECT_GT(successes, 0);
}

INSTANTIATE_TEST_SUITE_P(Golden, CorruptionLoop,
                         ::testing::Values(LoopCase{"golden/worked_example", 20000},
                                           LoopCase{"golden/gen_std", 10000},
                                           LoopCase{"golden/gen_2000x100", 2500},
                                           LoopCase{"golden-qe/tiny", 10000},
                                           LoopCase{"golden-qe/g20k", 2500}),
                         [](const auto& p) { return test::test_name(p.param.golden); });

}  // namespace
}  // namespace bdt::ntp
