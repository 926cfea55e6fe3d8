#include "hbook/ntuple.h"

#include <bit>

#include "format/file_format.h"
#include "hbook/bulk_words.h"

namespace bdt::hbook {

namespace {

// Packs text into Hollerith words, 4 characters each in reading order,
// blank padded.
void put_hollerith(uint32_t* words, size_t word_count, std::string_view text) {
  for (size_t w = 0; w < word_count; ++w) {
    uint32_t v = 0;
    for (size_t c = 0; c < 4; ++c) {
      const size_t i = 4 * w + c;
      const unsigned char ch = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
      v = v << 8 | ch;
    }
    words[w] = v;
  }
}

using namespace format;

// Ranges start "empty": 1.0E31 and -1.0E31.
constexpr float kRangeStart = 1.0e31f;
static_assert(std::bit_cast<uint32_t>(kRangeStart) == kRangeStartBits);

// The RZ directory HBOOK records in HIDN.
constexpr std::string_view kFileDirectory = "//RWN";

}  // namespace

Ntuple::Ntuple(const NtupleShape& shape, std::string_view title, const char* tags,
               size_t tag_length)
    : shape_(shape) {
  const uint32_t title_word = kHidnFirstTag + kTagWords * shape.columns;
  // Data word i (1-based, as HBOOK numbers them) is hidn_[i - 1].
  auto d = [this](uint32_t word) -> uint32_t& { return hidn_[word - 1]; };
  d(kHidnStatus) = kNtupleStatusBit;
  d(kHidnColumns) = shape.columns;
  d(kHidnBufferWords) = shape.buffer_words;
  d(kHidnBufferKeyId) = static_cast<uint32_t>(shape.id);  // buffer keys (ID, n): disk resident
  d(kHidnTitleWords) = kTitleWords;
  d(kHidnTitleFirst) = title_word;
  d(kHidnTagsFirst) = kHidnFirstTag;
  d(kHidnDirNameLength) = static_cast<uint32_t>(kFileDirectory.size());
  put_hollerith(&d(kHidnDirName), kHidnDirNameWords, kFileDirectory);
  for (uint32_t c = 0; c < shape.columns; ++c) {
    // Tags are CHARACTER*8 inside HBOOK: longer fields are cut.
    std::string_view tag(tags + c * tag_length, tag_length);
    put_hollerith(&d(kHidnFirstTag + kTagWords * c), kTagWords, tag.substr(0, 4 * kTagWords));
  }
  put_hollerith(&d(title_word), kTitleWords, title);
  min_.fill(kRangeStart);
  max_.fill(-kRangeStart);
}

void Ntuple::update_ranges() {
  const uint32_t rows = (next_word_ - ranged_word_) / shape_.columns;
  fold_column_ranges(&hcon_[ranged_word_ - 1], rows, shape_.columns, min_.data(), max_.data());
  ranged_word_ = next_word_;
}

NtuplePayload Ntuple::payload() {
  update_ranges();
  hidn_[kHidnEntries - 1] = entries_;
  hidn_[kHidnBuffersOnDisk - 1] = buffers_flushed_;
  hidn_[kHidnNextWord - 1] = next_word_;
  for (uint32_t c = 0; c < shape_.columns; ++c) {
    hlim_words_[2 * c] = std::bit_cast<uint32_t>(min_[c]);
    hlim_words_[2 * c + 1] = std::bit_cast<uint32_t>(max_[c]);
  }
  return {hidn_.data(), hcon_.data(), hlim_words_.data()};
}

}  // namespace bdt::hbook
