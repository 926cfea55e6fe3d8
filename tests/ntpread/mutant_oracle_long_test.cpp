// The oracle of mutant_oracle.h over the larger golden files: every
// structural word changed in eight ways, and seeded mutants of up to three
// words at once. Label long.
#include <gtest/gtest.h>

#include <string>

#include "tests/ntpread/golden_cases.h"
#include "tests/ntpread/mutant_oracle.h"

namespace bdt::ntp {
namespace {

using test::MutantOracle;

class LargerFile : public ::testing::TestWithParam<const char*> {};

TEST_P(LargerFile, StructuralMutantsReadAsTheOriginalOrAreRefused) {
  MutantOracle oracle(GetParam());
  const test::MutantTally t = test::sweep_words(oracle, oracle.image().structural_words());
  EXPECT_EQ(t.wrong, 0) << t.accepted << " accepted, " << t.refused << " refused";
  EXPECT_GT(t.refused, 0);
}

TEST_P(LargerFile, MutantsOfSeveralWordsReadAsTheOriginalOrAreRefused) {
  MutantOracle oracle(GetParam());
  const test::MutantTally t = test::fuzz_mutants(oracle, 20000, 0x6f7261636c65);
  EXPECT_EQ(t.wrong, 0) << t.accepted << " accepted, " << t.refused << " refused";
  EXPECT_GT(t.accepted, 0);
  EXPECT_GT(t.refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Golden, LargerFile,
                         ::testing::Values("golden/worked_example", "golden/gen_std",
                                           "golden/gen_2000x100", "golden-qe/g20k"),
                         [](const auto& p) { return test::test_name(p.param); });

}  // namespace
}  // namespace bdt::ntp
