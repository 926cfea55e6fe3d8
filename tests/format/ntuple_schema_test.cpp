// The ntuples named in format/ntuple_schema.h are those of the files the real
// library wrote: the same IDs in the same order, titles, tags and row
// lengths, and header and buffer objects of the planned lengths.
#include "format/ntuple_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/record_plan.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::format {
namespace {

TEST(NtupleSchema, IsThatOfTheReferenceFiles) {
  for (const std::string& path :
       {std::string(BDTEVAL_GOLDEN_DIR) + "/worked_example/trelvander.ntp",
        std::string(BDTEVAL_GOLDEN_QE_DIR) + "/g20k/trelvander.ntp"}) {
    const ntp::NtupleFile file = ntp::NtupleFile::open(path);
    ASSERT_EQ(file.ntuples().size(), kNtuples.size()) << path;
    for (size_t i = 0; i < kNtuples.size(); ++i) {
      const NtupleSchema& schema = kNtuples[i];
      const ntp::NtupleInfo& found = file.ntuples()[i];
      EXPECT_EQ(found.id, schema.id) << path;
      EXPECT_EQ(found.title, schema.title) << path;
      ASSERT_EQ(found.columns, schema.columns()) << path;
      EXPECT_EQ(found.buffer_words, buffer_words(schema.columns())) << path;
      EXPECT_EQ(found.buffer_words / found.columns, kNtupleObjects[i].rows_per_buffer) << path;
      for (uint32_t c = 0; c < schema.columns(); ++c) EXPECT_EQ(found.tags[c], schema.tags[c]);
    }
  }
}

TEST(NtupleSchema, TagFieldsAreBlankPaddedToTheirWidth) {
  EXPECT_EQ(tag_fields(kPerformanceNtuple).view(), "ntree     eff       purity    ratio     ");
  EXPECT_EQ(kProbabilityNtuple.column("boost"), 4u);
  EXPECT_EQ(kProbabilityNtuple.column("none"), kProbabilityNtuple.columns());
}

}  // namespace
}  // namespace bdt::format
