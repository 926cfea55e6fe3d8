// The byte-order copy takes runs of 8 and 4 words with vector shuffles and
// the rest one by one; every split of a buffer must give the same words as
// the word-by-word conversion.
#include "hbook/bulk_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "format/big_endian.h"

namespace bdt::hbook::test {
namespace {

TEST(CopySwappingBytes, EveryLengthAndOffsetMatchesTheWordByWordForm) {
  std::mt19937 random(12345);
  std::vector<uint32_t> in(80);
  for (uint32_t& w : in) w = static_cast<uint32_t>(random());
  for (uint32_t offset = 0; offset < 8; ++offset) {
    for (uint32_t count = 0; count + offset <= in.size(); ++count) {
      std::vector<uint32_t> out(in.size() + 1, 0xA5A5A5A5u);
      copy_swapping_bytes(in.data() + offset, out.data() + offset, count);
      for (uint32_t i = 0; i < out.size(); ++i) {
        const bool inside = i >= offset && i < offset + count;
        ASSERT_EQ(out[i], inside ? format::to_disk_order(in[i]) : 0xA5A5A5A5u)
            << "offset " << offset << ", count " << count << ", word " << i;
      }
    }
  }
}

}  // namespace
}  // namespace bdt::hbook::test
