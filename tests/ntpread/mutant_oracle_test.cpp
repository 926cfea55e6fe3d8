// Every word of the small golden files, changed in eight ways each: the
// reader refuses the mutant or reads it as the oracle expects
// (mutant_oracle.h). The larger files are in mutant_oracle_long_test.cpp.
#include "tests/ntpread/mutant_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ntpread/golden_cases.h"

namespace bdt::ntp {
namespace {

using test::MutantOracle;

class EveryWord : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryWord, MutantsReadAsTheOriginalOrAreRefused) {
  MutantOracle oracle(GetParam());
  std::vector<uint64_t> offsets;
  for (uint64_t w = 0; w < oracle.words(); ++w) offsets.push_back(4 * w);
  const test::MutantTally t = test::sweep_words(oracle, offsets);
  RecordProperty("accepted", t.accepted);
  RecordProperty("refused", t.refused);
  EXPECT_EQ(t.wrong, 0) << t.accepted << " accepted, " << t.refused << " refused";
  EXPECT_GT(t.refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Golden, EveryWord,
                         ::testing::Values("golden/worked_example", "golden-qe/tiny"),
                         [](const auto& p) { return test::test_name(p.param); });

}  // namespace
}  // namespace bdt::ntp
