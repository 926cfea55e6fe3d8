// The three kinds of object HBOOK writes for a disk-resident row-wise
// ntuple, as the word images RZ stores (ZEBRA bank structures in exchange
// format). Only a few words depend on the run: the banks' data and the
// store addresses.
#pragma once

#include <array>
#include <cstdint>

#include "format/record_plan.h"
#include "hbook/ntuple.h"
#include "hbook/store_addresses.h"

namespace bdt::hbook {

enum class ObjectKind : uint8_t {
  kBuffer,       // key (ID, n), hidden: one full HCON, written when it overflows
  kFirstHeader,  // key (ID, 0) cycle 1 after the first buffer: HIDN alone
  kFullHeader,   // key (ID, 0) at HROUT: HLIM, HCON (the last, partial buffer), HIDN
};

// Bank material starts after an object's header and its memory table.
inline constexpr uint32_t kOneRangeMaterial = format::kObjectHeaderWords + format::kOneRangeTable;
inline constexpr uint32_t kNoTableMaterial = format::kObjectHeaderWords + format::kNoTable;

constexpr uint32_t object_length(ObjectKind kind, const NtupleShape& s) {
  using format::kBankFixedWords;
  const uint32_t hidn_image = kBankFixedWords + format::kHidnLinks + s.hidn_words;
  switch (kind) {
    case ObjectKind::kBuffer: return kOneRangeMaterial + kBankFixedWords + s.buffer_words;
    case ObjectKind::kFirstHeader: return kNoTableMaterial + hidn_image;
    case ObjectKind::kFullHeader:
      return kOneRangeMaterial + kBankFixedWords + 2 * s.columns + kBankFixedWords +
             s.buffer_words + hidn_image;
  }
  return 0;
}

// The program plans its file with the lengths of format/record_plan.h:
// they must be those of the objects built here.
constexpr bool same_as_planned(int slot) {
  const NtupleShape& s = kNtupleShapes[slot];
  const format::NtupleObjects& planned = format::kNtupleObjects[slot];
  return planned.rows_per_buffer == s.buffer_words / s.columns &&
         planned.buffer == object_length(ObjectKind::kBuffer, s) &&
         planned.first_header == object_length(ObjectKind::kFirstHeader, s) &&
         planned.full_header == object_length(ObjectKind::kFullHeader, s);
}
static_assert(same_as_planned(0) && same_as_planned(1));

// An object as up to three runs of words: the HCON data (the bulk) is not
// copied but referenced.
struct ObjectImage {
  std::array<uint32_t, 64> head{};
  uint32_t head_length = 0;
  const uint32_t* body = nullptr;
  uint32_t body_length = 0;
  std::array<uint32_t, 64> tail{};
  uint32_t tail_length = 0;

  uint32_t length() const { return head_length + body_length + tail_length; }
};

// Builds the object of ntuple `slot` (0: ID 10, 1: ID 12).
ObjectImage build_object(ObjectKind kind, int slot, const StoreAddresses& addresses,
                         const NtuplePayload& payload);

}  // namespace bdt::hbook
