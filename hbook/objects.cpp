#include "hbook/objects.h"

#include <algorithm>

namespace hbook {

namespace {

// Hollerith bank names.
constexpr uint32_t kHidn = 0x4849444E;  // "HIDN"
constexpr uint32_t kHcon = 0x48434F4E;  // "HCON"
constexpr uint32_t kHlim = 0x484C494D;  // "HLIM"

// I/O descriptors (bits 16..31 of a bank's first word) telling the reader
// how to convert the data words: all IEEE singles, or 11 integers then
// Hollerith to the end of the bank.
constexpr uint32_t kAllFloats = 0x0003;
constexpr uint32_t kElevenIntegersThenText = 0x05A5;

// Object words 1..3: memory-table length (2 = one address range, 0 = a
// single bank, no table), bank-material length, entry bank address.
constexpr uint32_t kOneRange = 2;
constexpr uint32_t kNoTable = 0;

// Bank image words (no extra I/O words in any bank of this file):
//   0          descriptor << 16 | NL + 12
//   1..NL      links -NL .. -1
//   NL+1..+3   next, up, origin links
//   NL+4, +5   numeric and Hollerith bank ID
//   NL+6..+8   NL, NS, ND
//   NL+9       status (0)
//   then ND data words.
// (kBankOverhead, objects.h, counts these NL+10 words for a bank without links.)

class WordWriter {
 public:
  explicit WordWriter(uint32_t* out) : out_(out) {}
  void put(uint32_t w) { out_[n_++] = w; }
  void put(const uint32_t* w, uint32_t count) {
    std::copy(w, w + count, out_ + n_);
    n_ += count;
  }
  uint32_t count() const { return n_; }

 private:
  uint32_t* out_;
  uint32_t n_ = 0;
};

// HCON and HLIM: data banks without links, hanging from HIDN.
void put_data_bank_header(WordWriter& w, uint32_t hidn, uint32_t origin_offset,
                          uint32_t numeric_id, uint32_t name, uint32_t data_words) {
  w.put(kAllFloats << 16 | (0 + 12));
  w.put(0);                     // next: none
  w.put(hidn);                  // up: the ntuple's HIDN
  w.put(hidn - origin_offset);  // origin: HIDN's link -1 (HCON) or -2 (HLIM)
  w.put(numeric_id);
  w.put(name);
  w.put(0);  // NL
  w.put(0);  // NS
  w.put(data_words);
  w.put(0);  // status
}

// HIDN with its three links -3, -2, -1 = HCON, HLIM, HCON (the "last
// buffer" reference link names the same bank for a disk-resident ntuple).
// Ntuple 10 is booked first: it is the head of the chain under //PAWC and
// points on to ntuple 12.
void put_hidn(WordWriter& w, int slot, const StoreAddresses& a, const NtuplePayload& payload,
              uint32_t data_words) {
  const NtupleBankAddresses& own = a.ntuple[slot];
  constexpr uint32_t kLinks = 3, kStructuralLinks = 2;
  w.put(kElevenIntegersThenText << 16 | (kLinks + 12));
  w.put(own.hcon);
  w.put(own.hlim);
  w.put(own.hcon);
  w.put(slot == 0 ? a.ntuple[1].hidn : 0);  // next
  w.put(a.pawc_directory);                  // up
  // Origin: the link that supports the bank, the directory's link -2 for
  // the first ntuple, the first ntuple's next link for the second.
  w.put(slot == 0 ? a.pawc_directory - 2 : a.ntuple[0].hidn);
  w.put(static_cast<uint32_t>(kNtupleShapes[slot].id));
  w.put(kHidn);
  w.put(kLinks);
  w.put(kStructuralLinks);
  w.put(data_words);
  w.put(0);  // status
  w.put(payload.hidn, data_words);
}

}  // namespace

ObjectImage build_object(ObjectKind kind, int slot, const StoreAddresses& a,
                         const NtuplePayload& payload) {
  const NtupleShape& s = kNtupleShapes[slot];
  const NtupleBankAddresses& own = a.ntuple[slot];
  ObjectImage image;
  WordWriter head(image.head.data());
  const uint32_t hidn_image = kBankOverhead + 3 + s.hidn_words;
  switch (kind) {
    case ObjectKind::kBuffer:
      // One range: the HCON image, from its first word (L - 1, no links)
      // to one past its last.
      head.put(kOneRange);
      head.put(kBankOverhead + s.buffer_words);
      head.put(own.hcon);
      head.put(own.hcon - 1);
      head.put(own.hcon - 1 + kBankOverhead + s.buffer_words);
      put_data_bank_header(head, own.hidn, 1, 1, kHcon, s.buffer_words);
      image.body = payload.hcon;
      image.body_length = s.buffer_words;
      break;
    case ObjectKind::kFirstHeader:
      head.put(kNoTable);
      head.put(hidn_image);
      head.put(own.hidn);
      put_hidn(head, slot, a, payload, s.hidn_words);
      break;
    case ObjectKind::kFullHeader: {
      // The banks in increasing store order: HLIM, HCON, HIDN; the range
      // runs from HLIM's first word to one past HIDN's last (HIDN's image
      // starts 4 words before its L: 3 links and the descriptor word).
      const uint32_t material = kBankOverhead + 2 * s.columns + kBankOverhead + s.buffer_words +
                                hidn_image;
      head.put(kOneRange);
      head.put(material);
      head.put(own.hidn);
      head.put(own.hlim - 1);
      head.put(own.hidn - 4 + hidn_image);
      put_data_bank_header(head, own.hidn, 2, 2, kHlim, 2 * s.columns);
      head.put(payload.hlim, 2 * s.columns);
      put_data_bank_header(head, own.hidn, 1, 1, kHcon, s.buffer_words);
      image.body = payload.hcon;
      image.body_length = s.buffer_words;
      WordWriter tail(image.tail.data());
      put_hidn(tail, slot, a, payload, s.hidn_words);
      image.tail_length = tail.count();
      break;
    }
  }
  image.head_length = head.count();
  return image;
}

}  // namespace hbook
