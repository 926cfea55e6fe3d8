#include "hbook/ntuple.h"

#include <bit>

#include "hbook/bulk_words.h"

namespace hbook {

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

// Ranges start "empty": 1.0E31 and -1.0E31.
constexpr float kRangeStart = 1.0e31f;
static_assert(std::bit_cast<uint32_t>(kRangeStart) == 0x72FC6F7C);

// HIDN data words (1-based, as HBOOK numbers them).
constexpr uint32_t kNtupleStatusBit = 8;  // word 1: bit 3 = "row-wise ntuple"
constexpr uint32_t kDirectoryWords = 20;  // words 12..31: RZ directory, 80 characters
constexpr uint32_t kFirstTagWord = 32;

}  // namespace

Ntuple::Ntuple(const NtupleShape& shape, std::string_view title, const char* tags,
               size_t tag_length)
    : shape_(shape) {
  const uint32_t title_word = kFirstTagWord + 2 * shape.columns;
  uint32_t* d = hidn_.data() - 1;  // d[i] is data word i
  d[1] = kNtupleStatusBit;
  d[2] = shape.columns;            // NDIM
  d[4] = shape.buffer_words;       // NWP
  d[5] = static_cast<uint32_t>(shape.id);  // buffer keys are (ID, n): disk resident
  d[8] = kTitleWords;              // NWTITL
  d[9] = title_word;               // ITIT1
  d[10] = kFirstTagWord;           // ITAG1
  d[11] = 5;                       // NCHRZ: length of "//RWN"
  put_hollerith(&d[12], kDirectoryWords, "//RWN");
  for (uint32_t c = 0; c < shape.columns; ++c) {
    // Tags are CHARACTER*8 inside HBOOK: longer fields are cut.
    std::string_view tag(tags + c * tag_length, tag_length);
    put_hollerith(&d[kFirstTagWord + 2 * c], 2, tag.substr(0, 8));
  }
  put_hollerith(&d[title_word], kTitleWords, title);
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
  hidn_[3 - 1] = entries_;          // NOENT
  hidn_[6 - 1] = buffers_flushed_;  // NRZB
  hidn_[7 - 1] = next_word_;        // IFIRST
  for (uint32_t c = 0; c < shape_.columns; ++c) {
    hlim_words_[2 * c] = std::bit_cast<uint32_t>(min_[c]);
    hlim_words_[2 * c + 1] = std::bit_cast<uint32_t>(max_[c]);
  }
  return {hidn_.data(), hcon_.data(), hlim_words_.data()};
}

}  // namespace hbook
