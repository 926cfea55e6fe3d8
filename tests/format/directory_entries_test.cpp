// The directory-entry codec: every field survives encode then decode in
// both formats, up to the widths the format gives it; and every key and
// cycle entry of the files the real library wrote decodes and encodes back
// to the same words.
#include "format/directory_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ntpread/byte_source.h"
#include "tools/ntpread/directory.h"
#include "tools/ntpread/record_store.h"

namespace bdt::format {
namespace {

struct CodecCase {
  const char* name;
  uint32_t version;
  CycleEntry entry;
};

class CycleCodec : public ::testing::TestWithParam<CodecCase> {};

// GoogleTest finds this by the type's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

TEST_P(CycleCodec, DecodesWhatItEncodes) {
  const CodecCase& c = GetParam();
  const CycleWords words = encode_cycle(c.entry, c.version);
  EXPECT_EQ(decode_cycle(words, c.version), c.entry);
  // One array type serves both formats, so an entry shorter than the array must leave the words
  // after it zero. Decoding would not notice stray bits there.
  for (uint32_t i = cycle_words(c.version); i < words.size(); ++i) EXPECT_EQ(words[i], 0u);
}

constexpr uint32_t kAllBits = 0xFFFFFFFF;

// The widest cases fill fields with ones, so a mask or shift that is a bit short loses a bit, and
// one that is too wide spills into a neighbour. The cycle number shares its word with lower bits,
// hence its largest value is what remains of 32 ones after the shift.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleCodec,
    ::testing::Values(
        CodecCase{"format0_first_cycle", kFormatDefault, {0, 0x12345608, 3, 1, 1039, 4, 1, 0}},
        CodecCase{"format0_widest_fields",
                  kFormatDefault,
                  {kLowHalfWord, kAllBits, kLowHalfWord, kLowHalfWord, kLowTwentyBits, kLowHalfWord,
                   kAllBits >> kCycleNumberShift, 0}},
        CodecCase{"format1_first_cycle", kFormatExtended, {0, 0x12345600, 2, 513, 60, 0, 1, 10}},
        CodecCase{"format1_widest_fields",
                  kFormatExtended,
                  {kAllBits, kAllBits, kAllBits, kLowTwentyBits, kAllBits, kAllBits,
                   kAllBits >> kCycleNumberShift, kAllBits}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// The patched word must equal word 0 of the same entry encoded afresh with previous set to 4001.
// Whatever else that word holds in either format therefore has to come through unchanged.
TEST(CycleCodec, PreviousCycleFieldAloneIsReplaced) {
  const CycleEntry e{0, 7, 3, 1, 1039, 4, 2, 12};
  for (const uint32_t version : {kFormatDefault, kFormatExtended}) {
    CycleEntry with = e;
    with.previous = 4001;
    EXPECT_EQ(with_previous(encode_cycle(e, version)[0], with.previous, version),
              encode_cycle(with, version)[0]);
  }
}

TEST(KeyCodec, DecodesWhatItEncodes) {
  for (const KeyEntry k :
       {KeyEntry{0, 10, 0}, KeyEntry{2041, 12, 645}, KeyEntry{1, kAllBits, kAllBits}})
    EXPECT_EQ(decode_key(encode_key(k)), k);
}

// The words of the entry at `word` of the directory.
template <size_t N>
std::array<uint32_t, N> words_at(const ntp::Directory& dir, uint64_t word, uint32_t count) {
  // Starts at zero because count may be less than N: the words not read then match the zero tail
  // that encode_cycle leaves. count must not exceed N.
  std::array<uint32_t, N> w{};
  for (uint32_t i = 0; i < count; ++i) w[i] = dir.word(word + i);
  return w;
}

TEST(DirectoryCodec, ReencodesEveryEntryOfTheReferenceFiles) {
  for (const std::string& path :
       {std::string(BDTEVAL_GOLDEN_DIR) + "/worked_example/trelvander.ntp",
        std::string(BDTEVAL_GOLDEN_DIR) + "/gen_2000x100/trelvander.ntp",
        std::string(BDTEVAL_GOLDEN_QE_DIR) + "/g20k/trelvander.ntp"}) {
    const ntp::FileSource source(path);
    const ntp::RecordStore store(source);
    const ntp::Directory dir(store);
    const uint32_t version = dir.format_version();
    size_t cycles = 0;
    // Lk is the directory word where the key entries start; entry k lies kKeyEntryWords * k
    // further on.
    const uint64_t lk = dir.word(kDirLk);
    for (size_t k = 0; k < dir.keys().size(); ++k) {
      const auto key = words_at<kKeyEntryWords>(dir, lk + kKeyEntryWords * k, kKeyEntryWords);
      EXPECT_EQ(encode_key(decode_key(key)), key) << path;
      // Follows the key's chain from its newest cycle back to older ones; a previous of 0 ends it.
      for (uint64_t p = decode_key(key).newest_cycle; p != 0; ++cycles) {
        const auto cycle = words_at<kCycleWordsFormat1>(dir, p, cycle_words(version));
        const CycleEntry e = decode_cycle(cycle, version);
        // Stops the test at the first mismatch, because the next step follows a pointer taken from
        // this very entry.
        ASSERT_EQ(encode_cycle(e, version), cycle) << path << " word " << p;
        p = e.previous;
      }
    }
    // Without a count, chains that were never walked would let the test pass with no cycle
    // compared.
    EXPECT_GE(cycles, dir.keys().size()) << path;
  }
}

}  // namespace
}  // namespace bdt::format
