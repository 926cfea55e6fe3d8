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

// The lengths the file plan works with (format/record_plan.h).
constexpr uint32_t object_length(ObjectKind kind, const NtupleShape& s) {
  const format::NtupleObjects objects = format::ntuple_objects(s.columns);
  switch (kind) {
    case ObjectKind::kBuffer: return objects.buffer;
    case ObjectKind::kFirstHeader: return objects.first_header;
    case ObjectKind::kFullHeader: return objects.full_header;
  }
  return 0;
}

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

// Builds the object of ntuple `slot` (format::kNtuples[slot]).
ObjectImage build_object(ObjectKind kind, int slot, const StoreAddresses& addresses,
                         const NtuplePayload& payload);

}  // namespace bdt::hbook
