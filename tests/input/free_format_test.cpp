/*
 * Exercises the list reader through scratch files: separators, repeat counts, nulls, slashes, bad
 * items, very long items and what is left on a line. A full read is begin_read, then next_real or
 * read_reals, then end_read, which moves past the rest of the line. Item-by-item reading serves as
 * the reference for read_reals, which has to give the same bits, the same stop and the same file
 * position.
 */
#include "input/free_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

// A reader on a scratch file holding `text`, read in blocks of `block` bytes.
struct TextReader {
  // Declaration order matters: the reader refers to the file, and members are destroyed in
  // reverse, so the file goes before the directory it lies in. The file is opened in the
  // constructor's body, after the reader has been attached to it.
  test::ScratchDir dir;
  TextFile file;
  FreeFormatReader reader{file};
  explicit TextReader(const std::string& text, size_t block = TextFile::kBlockSize) {
    dir.write("in.txt", text);
    // An ASSERT macro returns from its function and cannot stand in a constructor, so a failed
    // open is recorded and the test runs on.
    EXPECT_TRUE(file.open(dir.file("in.txt").c_str(), block));
  }
};

// Reads `reads` lists of `per_read` reals from `text`; each entry starts at
// -7 so that unchanged entries show. Stops at the end of the file.
struct ReadOutcome {
  std::vector<std::vector<float>> lists;
  bool ended_early = false;  // the file ended inside the last list
};

ReadOutcome read_lists(const std::string& text, int per_read, int reads) {
  TextReader in(text);
  FreeFormatReader& reader = in.reader;
  ReadOutcome outcome;
  for (int r = 0; r < reads; ++r) {
    std::vector<float> list(static_cast<size_t>(per_read), -7.0f);
    reader.begin_read();
    for (int i = 0; i < per_read; ++i) {
      float x;
      const auto item = reader.next_real(x);
      // A null keeps the preset -7. After a slash the remaining calls give nulls too, so "1 /"
      // read as three entries gives 1, -7, -7.
      if (item == FreeFormatReader::Item::value) list[static_cast<size_t>(i)] = x;
      if (item == FreeFormatReader::Item::end_of_file) {
        outcome.ended_early = true;
        return outcome;
      }
      EXPECT_NE(item, FreeFormatReader::Item::bad) << reader.item_text();
    }
    reader.end_read();
    outcome.lists.push_back(list);
  }
  return outcome;
}

using Lists = std::vector<std::vector<float>>;

TEST(FreeFormat, SeparatorsRepeatsNullsAndSlash) {
  struct Case {
    const char* what;
    const char* text;
    Lists expected;
  };
  const float u = -7.0f;  // entry left unchanged
  // A comma after a value closes it, and a further comma makes a null: "1.5,,2.5" gives 1.5,
  // untouched, 2.5. An exponent may do without its letter, so 25-1 is 25e-1 = 2.5.
  for (const Case& c : {
           Case{"blanks", "1 2   3\n", {{1, 2, 3}}},
           Case{"commas with blanks", "1 , 2,3\n", {{1, 2, 3}}},
           Case{"over lines", "1\n\n 2\n3\n", {{1, 2, 3}}},
           Case{"comma at line end", "1,\n2,3\n", {{1, 2, 3}}},
           Case{"empty comma slot", "1.5,,2.5\n", {{1.5f, u, 2.5f}}},
           Case{"comma first", ",2,3\n", {{u, 2, 3}}},
           Case{"comma first after a blank line", "\n ,2,3\n", {{u, 2, 3}}},
           Case{"comma on the next line", "1\n,,3\n", {{1, u, 3}}},
           Case{"repeat", "2*0.25 4\n", {{0.25f, 0.25f, 4}}},
           Case{"repeat beyond the list", "5*1\n", {{1, 1, 1}}},
           Case{"repeated nulls", "2* 9\n", {{u, u, 9}}},
           Case{"slash", "1 /\n", {{1, u, u}}},
           Case{"slash right after a value", "1,2/3\n", {{1, 2, u}}},
           Case{"rest of the line skipped", "1 2 3 4 5\n6 7 8\n", {{1, 2, 3}, {6, 7, 8}}},
           Case{"rest after a slash skipped", "1/2 3\n4 5 6\n", {{1, u, u}, {4, 5, 6}}},
           Case{"tabs and carriage returns", "1\t2\r\n3\r\n", {{1, 2, 3}}},
           Case{"last value without line feed", "1 2 3", {{1, 2, 3}}},
           Case{"slash ends the file", "1 2 /", {{1, 2, u}}},
           Case{"repeated nulls end the file", "1 2*", {{1, u, u}}},
           Case{"exponent forms", "1E2 1d-1 25-1\n", {{100, 0.1f, 2.5f}}},
       }) {
    // The expected lists set the number of reads. The two-list cases show that end_read drops the
    // rest of the line, so the 4 and 5 after "1 2 3" do not begin the second list.
    const ReadOutcome got = read_lists(c.text, 3, static_cast<int>(c.expected.size()));
    EXPECT_FALSE(got.ended_early) << c.what;
    EXPECT_EQ(got.lists, c.expected) << c.what;
  }
}

// read_reals takes a list at once, the common items by faster ways (the
// table of token shapes where the processor has what it needs, the plain
// way otherwise); it must leave what next_real item by item leaves: the
// same entries, the same stop, and the file at the same place (the list
// after it reads the same). Both ways, on the items of dense short decimals
// and on the forms other programs write, each with rare items among them.
TEST(FreeFormat, ListsAtOnceAgreeWithItemByItem) {
  const std::vector<const char*> kShortDecimals = {"2.56189", "-36.9109", "5", "0.0976273",
                                                   "-0.0265409"};
  const std::vector<const char*> kProgramForms = {
      "2.5619E+00", "-3.6911e-01",    "4.6020D+01",  "+1.0212E+00", "2.56188989", "-0.0449298993",
      "5.00000000", "1.23456784e-05", "-135.546005", "1.5-3",       "5.",         ".5"};
  // Some of these lie at the edges of float: 16777217 is 2^24 + 1, which float cannot hold, and
  // 1e-46 is below half the smallest subnormal. Others, such as "x" and "-", are refused and end
  // their round.
  const std::vector<const char*> kRareItems = {"12345678",
                                               "1.5E3",
                                               "2*7",
                                               ",",
                                               "-",
                                               "1/2",
                                               "+.5",
                                               "x",
                                               "3*",
                                               "1-5",
                                               "123456789012345",
                                               "1234567890123456",
                                               "16777217",
                                               "3.4028236e38",
                                               "1e-46",
                                               "1E",
                                               "1.5E+12345",
                                               "1.2.3",
                                               "0.000483718992",
                                               "7.006492321624085e-46",
                                               "1.5E+3",
                                               "1.2345"};
  const char* const kSeparators[] = {" ", " ", " ", "  ", "\n", " \t", "\r\n", "     "};
  struct Case {
    const char* what;
    const std::vector<const char*>& common;
    bool portable;
  };
  for (const Case& c : {Case{"short decimals", kShortDecimals, false},
                        Case{"short decimals, portable way", kShortDecimals, true},
                        Case{"program forms", kProgramForms, false},
                        Case{"program forms, portable way", kProgramForms, true}}) {
    // Reseeding for each case gives the two cases of one table identical texts, counts and block
    // sizes.
    std::mt19937_64 rng(5);
    for (int round = 0; round < 150; ++round) {
      std::string text;
      const int items = static_cast<int>(rng() % 400);
      for (int i = 0; i < items; ++i) {
        text +=
            rng() % 8 ? c.common[rng() % c.common.size()] : kRareItems[rng() % kRareItems.size()];
        text += kSeparators[rng() % std::size(kSeparators)];
      }
      const int count = 1 + static_cast<int>(rng() % 150);  // past one batch of tokens
      // About half the rounds use blocks of 1 to 300 bytes, so that items and CR LF pairs can be
      // cut at block ends.
      const size_t block = rng() % 2 ? TextFile::kBlockSize : 1 + rng() % 300;
      TextReader by_list(text, block), by_item(text, block);
      FreeFormatReader& list_reader = by_list.reader;
      FreeFormatReader& item_reader = by_item.reader;
      // Both readers carry on through their files for up to three reads, since a position wrong
      // after end_read shows as differing values in the next list.
      for (int read = 0; read < 3; ++read) {
        // The portable way from the start, or from the second read on.
        if (c.portable && read == round % 2) list_reader.use_portable_path();
        std::vector<float> listed(static_cast<size_t>(count), -7.0f);
        std::vector<float> itemwise = listed;
        list_reader.begin_read();
        const FreeFormatReader::Reals got = list_reader.read_reals(listed.data(), count);
        item_reader.begin_read();
        FreeFormatReader::Reals expected{count, FreeFormatReader::Item::value};
        for (int v = 0; v < count; ++v) {
          float x;
          const FreeFormatReader::Item item = item_reader.next_real(x);
          if (item == FreeFormatReader::Item::value) itemwise[static_cast<size_t>(v)] = x;
          // A null counts as a finished entry and the loop goes on. Any other stop fixes done at
          // the number of entries before it, so a bad third item gives done = 2.
          if (item != FreeFormatReader::Item::value && item != FreeFormatReader::Item::null) {
            expected = {v, item};
            break;
          }
        }
        const std::string what = std::string(c.what) + ", round " + std::to_string(round) +
                                 ", read " + std::to_string(read) + ", block " +
                                 std::to_string(block);
        ASSERT_EQ(got.done, expected.done) << what;
        ASSERT_EQ(got.stop, expected.stop) << what;
        // Compared as bits, because == would accept -0 for +0 and reject equal NaNs. The whole
        // list is compared, so entries past the stop must still be -7.
        for (size_t v = 0; v < listed.size(); ++v)
          ASSERT_EQ(std::bit_cast<uint32_t>(listed[v]), std::bit_cast<uint32_t>(itemwise[v]))
              << what << ", entry " << v;
        if (got.stop == FreeFormatReader::Item::bad) {
          ASSERT_EQ(list_reader.item_text(), item_reader.item_text()) << what;
          ASSERT_EQ(list_reader.item_line(), item_reader.item_line()) << what;
          break;
        }
        if (got.stop == FreeFormatReader::Item::end_of_file) break;
        list_reader.end_read();
        item_reader.end_read();
      }
    }
  }
}

TEST(FreeFormat, EndOfFileInsideAList) {
  // Three values are asked for and at most two are there. A comma at the very end, as in "1,2,",
  // does not stand for a null third entry, whereas a slash there would complete the list.
  for (const char* text : {"", "\n\n", "1 2", "1 2\n", "1,2,"}) {
    const ReadOutcome got = read_lists(text, 3, 1);
    EXPECT_TRUE(got.ended_early) << '"' << text << '"';
  }
}

TEST(FreeFormat, NanAndInfinityWords) {
  const ReadOutcome got = read_lists("NaN -inf Infinity\n", 3, 1);
  ASSERT_EQ(got.lists.size(), 1u);
  // NaN compares unequal to itself, so it needs isnan; the infinities can be compared directly.
  EXPECT_TRUE(std::isnan(got.lists[0][0]));
  EXPECT_EQ(got.lists[0][1], -INFINITY);
  EXPECT_EQ(got.lists[0][2], INFINITY);
}

TEST(FreeFormat, BadItemsKeepTheirTextAndLine) {
  struct Case {
    const char* text;
    const char* token;
  };
  for (const Case& c : {Case{"\n\nx", "x"}, Case{"\n\n1;2", "1;2"}, Case{"\n\n0*5", "0*5"},
                        Case{"\n\n2*x", "2*x"}, Case{"\n\n*3", "*3"}, Case{"\n\n'1'", "'1'"},
                        Case{"\n\n1.5Q3", "1.5Q3"}, Case{"\n\n-", "-"}}) {
    TextReader in(c.text);
    FreeFormatReader& reader = in.reader;
    reader.begin_read();
    float x;
    EXPECT_EQ(reader.next_real(x), FreeFormatReader::Item::bad) << c.text;
    EXPECT_EQ(reader.item_text(), c.token);
    EXPECT_EQ(reader.item_line(), 3);
  }
}

TEST(FreeFormat, IntegersRefuseRealText) {
  TextReader in("3 2.0\n");
  FreeFormatReader& reader = in.reader;
  reader.begin_read();
  int32_t n = 0;
  EXPECT_EQ(reader.next_integer(n), FreeFormatReader::Item::value);
  EXPECT_EQ(n, 3);
  // The value 2.0 is whole, yet its decimal point is enough for a refusal; it is not converted to
  // an integer.
  EXPECT_EQ(reader.next_integer(n), FreeFormatReader::Item::bad);
}

// Items longer than the text the reader keeps are read as they come, in
// blocks of the file or not: numbers as the rules read them, whatever their
// length, and the rest refused with their first bytes.
TEST(FreeFormat, LongItemsAreReadAsTheyCome) {
  const std::string zeros(5000, '0');
  const std::string nines(100000, '9');
  struct Case {
    std::string text;
    std::vector<float> values;  // -7: unchanged (a null)
    bool bad = false;
  };
  // The exponent has to be combined with the position of the digits before the size is judged:
  // 5000 zeros after the point and then 15 make 15e-5002, and e5001 brings that to 15e-1 = 1.5.
  // Cutting either part short would give 0 or infinity.
  const Case kCases[] = {
      {zeros + "1.5 2", {1.5f, 2.0f}},
      {"1." + zeros + "1 2", {1.0f, 2.0f}},        // rounded
      {"0." + zeros + "15e5001 2", {1.5f, 2.0f}},  // the exponent makes up
      {"1" + zeros + "e-5000 -2", {1.0f, -2.0f}},
      {"-" + nines, {-INFINITY, -7.0f}},   // the file's end follows
      {"." + zeros + "1", {0.0f, -7.0f}},  // below the subnormals
      {zeros + "3*2.5", {2.5f, 2.5f}},     // a long repeat count
      {"2*" + zeros + "7", {7.0f, 7.0f}},  // a long repeated value
      {"2*" + zeros + "7,", {7.0f, 7.0f}},
      {zeros + "2* 4", {-7.0f, -7.0f}},  // nulls
      {"1" + zeros + "x", {}, true},
      {zeros + "*", {}, true},  // a repeat count of 0
      {"1.5" + std::string(5000, 'E'), {}, true},
  };
  for (const Case& c : kCases) {
    for (const size_t block : {TextFile::kBlockSize, size_t{4096 + 64}, size_t{8192}}) {
      TextReader in(c.text, block);
      FreeFormatReader& reader = in.reader;
      reader.begin_read();
      std::vector<float> got(2, -7.0f);
      const FreeFormatReader::Reals read = reader.read_reals(got.data(), 2);
      const std::string what = c.text.substr(0, 12) + "... (" + std::to_string(c.text.size()) +
                               " bytes), block " + std::to_string(block);
      if (c.bad) {
        EXPECT_EQ(read.stop, FreeFormatReader::Item::bad) << what;
        EXPECT_EQ(reader.item_text(), c.text.substr(0, 4096) + "...") << what;
        continue;
      }
      // Not compared with value, because a text with a single item, such as the long run of nines,
      // stops with end_of_file after the first entry.
      EXPECT_NE(read.stop, FreeFormatReader::Item::bad) << what;
      EXPECT_EQ(got, c.values) << what;
    }
  }
}

// What the rest of a line held once a read of two values ends there.
TEST(FreeFormat, TheRestOfTheLineIsCounted) {
  struct Case {
    const char* text;
    int64_t values;
    bool line_feed, carriage_return;
  };
  // The count starts where the list ended. In "4*7 8" two of the four sevens are used, so two more
  // and the 8 make 3. In "1 2,,x" the null is left out and x counts although it is no number,
  // which gives 1. A slash ends the count, and a carriage return without a line feed does not end
  // the line.
  for (const Case& c : {Case{"1 2\n9", 0, true, false}, Case{"1 2    \n9", 0, true, false},
                        Case{"1 2\r\n9", 0, true, true}, Case{"1 2 3 4,5\n9", 3, true, false},
                        Case{"1 2,,x\n", 1, true, false}, Case{"1 2 / 3 4\n", 0, true, false},
                        Case{"1 / 3 4\n", 0, true, false}, Case{"1 2 3/4 5\n", 1, true, false},
                        Case{"4*7 8\n", 3, true, false}, Case{"1 2 3", 1, false, false},
                        Case{"1 2\r3 4\r", 2, false, true}}) {
    TextReader in(c.text);
    FreeFormatReader& reader = in.reader;
    reader.begin_read();
    float values[2];
    reader.read_reals(values, 2);
    const FreeFormatReader::LineRest rest = reader.end_read();
    EXPECT_EQ(rest.values, c.values) << c.text;
    EXPECT_EQ(rest.line_feed, c.line_feed) << c.text;
    EXPECT_EQ(rest.carriage_return, c.carriage_return) << c.text;
  }
}

}  // namespace
}  // namespace bdt
