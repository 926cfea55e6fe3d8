/*
 * Turns the raw words of a HIDN bank into an NtupleInfo, throwing as soon as a value cannot be
 * right. The order of the checks matters: the bank's size is tested before its fixed words are
 * read, the column count before it divides, and each text range before it is sliced. The header
 * location and column ranges stay empty here, and read_header() fills them in.
 */
#include "tools/ntpread/ntuple_header.h"

#include <bit>

#include "format/file_format.h"
#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {
namespace {

using namespace format;

// Unpacks four characters per word, highest byte first, whatever the host's byte order: 0x41424344
// gives "ABCD".
std::string text(std::span<const uint32_t> words) {
  std::string s;
  s.reserve(4 * words.size());
  for (uint32_t w : words) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(w >> shift));
  }
  return s;
}

std::string trim_blanks(std::string s) {
  // For an all-blank string the search returns npos, and npos + 1 wraps to 0, so everything is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

NtupleInfo decode_ntuple_header(int32_t id, const Bank& hidn) {
  const std::string where = "HIDN of ntuple " + std::to_string(id);
  const auto& data = hidn.data;
  if (data.size() < kHidnFixedWords) {
    throw Error(where + " has " + std::to_string(data.size()) + " data words, too few");
  }
  // Takes 1-based data word numbers, hence the - 1.
  auto d = [&](uint64_t i) { return data[i - 1]; };
  if ((d(kHidnStatus) & kNtupleStatusBit) == 0) {
    throw Error(where + ": status word " + std::to_string(d(kHidnStatus)) +
                " has no ntuple bit; only ntuples are read");
  }
  if (hidn.structural_links != kRowWiseStructuralLinks) {
    throw Error(where + ": " + std::to_string(hidn.structural_links) +
                " structural links; only row-wise ntuples (2) are read");
  }
  NtupleInfo info;
  info.id = id;
  info.columns = d(kHidnColumns);
  // Reinterpreted as signed so that a negative count is caught below instead of passing as a huge
  // positive one.
  const int32_t noent = std::bit_cast<int32_t>(d(kHidnEntries));
  const int32_t nrzb = std::bit_cast<int32_t>(d(kHidnBuffersOnDisk));
  info.buffer_words = d(kHidnBufferWords);
  info.buffer_key_id = std::bit_cast<int32_t>(d(kHidnBufferKeyId));
  info.next_buffer_word = d(kHidnNextWord);
  info.bank_number = hidn.number;
  if (info.columns < 1) throw Error(where + ": NDIM is 0");
  if (noent < 0 || nrzb < 0) {
    throw Error(where + ": negative entry count " + std::to_string(noent) + " or buffer count " +
                std::to_string(nrzb));
  }
  // Guarantees at least one row per buffer.
  if (info.buffer_words < info.columns) {
    throw Error(where + ": buffer of " + std::to_string(info.buffer_words) +
                " words cannot hold a row of " + std::to_string(info.columns));
  }
  info.entries = static_cast<uint64_t>(noent);
  info.buffers_on_disk = static_cast<uint64_t>(nrzb);
  // Rows do not span buffers: 1000 words with 7 columns hold 142 rows and leave 6 words over.
  info.rows_per_buffer = info.buffer_words / info.columns;
  const uint64_t on_disk = info.buffers_on_disk * info.rows_per_buffer;
  // With 3 buffers of 100 rows, 300 to 400 entries pass, as the header may hold a full buffer. The
  // first test also keeps the subtraction, and later rows_in_header(), from wrapping below zero.
  if (on_disk > info.entries || info.entries - on_disk > info.rows_per_buffer) {
    throw Error(where + ": " + std::to_string(noent) + " entries do not match " +
                std::to_string(nrzb) + " buffers of " + std::to_string(info.rows_per_buffer) +
                " rows plus one partial buffer");
  }

  const uint64_t tag_first = d(kHidnTagsFirst), tag_words = uint64_t{kTagWords} * info.columns;
  // The sums are 64-bit, so large stored values cannot wrap around and slip past the bound.
  if (tag_first < 1 || tag_first - 1 + tag_words > data.size()) {
    throw Error(where + ": tags at data words " + std::to_string(tag_first) + "+" +
                std::to_string(tag_words) + " lie outside its " + std::to_string(data.size()) +
                " words");
  }
  const uint64_t title_first = d(kHidnTitleFirst), title_words = d(kHidnTitleWords);
  if (title_first < 1 || title_first - 1 + title_words > data.size()) {
    throw Error(where + ": title at data words " + std::to_string(title_first) + "+" +
                std::to_string(title_words) + " lies outside its " + std::to_string(data.size()) +
                " words");
  }
  info.title = trim_blanks(text(data.subspan(title_first - 1, title_words)));
  info.tags.reserve(info.columns);
  for (uint64_t c = 0; c < info.columns; ++c) {
    info.tags.push_back(trim_blanks(text(data.subspan(tag_first - 1 + kTagWords * c, kTagWords))));
  }
  return info;
}

}  // namespace bdt::ntp
