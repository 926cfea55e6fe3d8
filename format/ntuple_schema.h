// The two ntuples of trelvander.ntp, named once: ID, title and column tags
// (in row order; the row length is their count). The program books them from
// here and ties its row structs to them, the bundled layer shapes its banks
// and the file plan its object lengths by them, and the tools find the
// ntuples by them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/file_format.h"

namespace bdt::format {

inline constexpr uint32_t kMaxNtupleColumns = 6;
inline constexpr uint32_t kTitleWords = 5;  // HIDN's title: 17 to 20 characters, 4 a word

struct NtupleSchema {
  int32_t id;
  std::string_view title;
  std::array<std::string_view, kMaxNtupleColumns> tags;  // the first columns(); the rest empty

  constexpr uint32_t columns() const {
    uint32_t n = 0;
    while (n < kMaxNtupleColumns && !tags[n].empty()) ++n;
    return n;
  }
  // The 0-based column tagged `tag`; columns() when there is none.
  constexpr uint32_t column(std::string_view tag) const {
    uint32_t c = 0;
    while (c < columns() && tags[c] != tag) ++c;
    return c;
  }
};

// One row per threshold of every cut scan.
inline constexpr NtupleSchema kPerformanceNtuple = {
    10, "boosting performance", {"ntree", "eff", "purity", "ratio"}};
// One row per event at every cut scan.
inline constexpr NtupleSchema kProbabilityNtuple = {
    12, "signal probability", {"ntree", "energy", "radius", "rtowall", "boost", "signal"}};

// In booking order: ntuple 10 heads the chain of the store, 12 follows.
inline constexpr std::array<NtupleSchema, 2> kNtuples = {kPerformanceNtuple, kProbabilityNtuple};

// HIDN's data words for a title of kTitleWords words: the fixed words, two
// words (eight characters) per tag, the title.
constexpr uint32_t hidn_words(uint32_t columns) {
  return kHidnFirstTag - 1 + kTagWords * columns + kTitleWords;
}

constexpr bool fits_the_format(const NtupleSchema& s) {
  if (s.columns() == 0 || s.title.size() + 3 < 4 * kTitleWords || s.title.size() > 4 * kTitleWords)
    return false;
  for (uint32_t c = 0; c < s.columns(); ++c) {
    if (s.tags[c].size() > 4 * kTagWords) return false;  // the file keeps 8 characters a tag
  }
  return true;
}
static_assert(fits_the_format(kPerformanceNtuple) && fits_the_format(kProbabilityNtuple));

// The tags as the program hands them to HBOOKN: one blank-padded field of
// kTagFieldChars characters per column.
inline constexpr size_t kTagFieldChars = 10;
struct TagFields {
  std::array<char, kMaxNtupleColumns * kTagFieldChars> text{};
  size_t size = 0;
  constexpr std::string_view view() const { return {text.data(), size}; }
};
constexpr TagFields tag_fields(const NtupleSchema& s) {
  TagFields fields;
  for (uint32_t c = 0; c < s.columns(); ++c) {
    for (size_t i = 0; i < kTagFieldChars; ++i)
      fields.text[fields.size++] = i < s.tags[c].size() ? s.tags[c][i] : ' ';
  }
  return fields;
}

}  // namespace bdt::format
