// Date words: minute resolution, a 24-bit count that has overflowed since
// 2017 and is kept truncated, flags left to the caller.
#include "hbook/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(DateWord, PacksLocalMinutesAsTheLibraryDoes) {
  struct Case {
    int year, month, day, hour, minute;
    uint32_t word;
  };
  for (const Case& c : {
           Case{2026, 12, 18, 15, 6, 0x4F894A00},  // the format notes' example
           Case{2030, 1, 1, 12, 0, 0x685CD000},    // every reference file
       }) {
    EXPECT_EQ(bdt::hbook::pack_date_word(c.year, c.month, c.day, c.hour, c.minute), c.word)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DateWord, PinnedClockWinsUntilUnpinned) {
  bdt::hbook::pin_clock(2030, 1, 1, 12, 0);
  EXPECT_EQ(bdt::hbook::current_date_word(), 0x685CD000u);
  bdt::hbook::unpin_clock();
  EXPECT_NE(bdt::hbook::current_date_word(), 0x685CD000u);  // not 2030-01-01 12:00 any more
}

}  // namespace
