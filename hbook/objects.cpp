#include "hbook/objects.h"

#include <algorithm>

namespace bdt::hbook {

namespace {

using namespace format;

// Words appended one after another to an image.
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
void put_data_bank_header(WordWriter& w, uint32_t hidn, uint32_t origin_offset, uint32_t numeric_id,
                          uint32_t name, uint32_t data_words) {
  w.put(kAllFloats << kDescriptorShift | (0 + kBankLinkCountBias));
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
  w.put(kElevenIntegersThenText << kDescriptorShift | (kHidnLinks + kBankLinkCountBias));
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
  w.put(kHidnLinks);
  w.put(kRowWiseStructuralLinks);
  w.put(data_words);
  w.put(0);  // status
  w.put(payload.hidn, data_words);
}

}  // namespace

// An object's head: words 1..3 are the memory-table length, the bank-material
// length and the entry bank's address, then the memory table, then the bank
// images, each kBankFixedWords words besides its links and data (see
// format/file_format.h). The bank material starts after the header and the
// memory table (kOneRangeMaterial, kNoTableMaterial: format/record_plan.h).
ObjectImage build_object(ObjectKind kind, int slot, const StoreAddresses& a,
                         const NtuplePayload& payload) {
  const NtupleShape& s = kNtupleShapes[slot];
  const NtupleBankAddresses& own = a.ntuple[slot];
  ObjectImage image;
  WordWriter head(image.head.data());
  const uint32_t hidn_image = kBankFixedWords + kHidnLinks + s.hidn_words;
  switch (kind) {
    case ObjectKind::kBuffer:
      // One range: the HCON image, from its first word (L - 1, no links)
      // to one past its last.
      head.put(kOneRangeTable);
      head.put(kBankFixedWords + s.buffer_words);
      head.put(own.hcon);
      head.put(own.hcon - 1);
      head.put(own.hcon - 1 + kBankFixedWords + s.buffer_words);
      put_data_bank_header(head, own.hidn, 1, kHconNumericId, kHcon, s.buffer_words);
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
      const uint32_t material =
          kBankFixedWords + 2 * s.columns + kBankFixedWords + s.buffer_words + hidn_image;
      head.put(kOneRangeTable);
      head.put(material);
      head.put(own.hidn);
      head.put(own.hlim - 1);
      head.put(own.hidn - (kHidnLinks + 1) + hidn_image);
      put_data_bank_header(head, own.hidn, 2, kHlimNumericId, kHlim, 2 * s.columns);
      head.put(payload.hlim, 2 * s.columns);
      put_data_bank_header(head, own.hidn, 1, kHconNumericId, kHcon, s.buffer_words);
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

}  // namespace bdt::hbook
