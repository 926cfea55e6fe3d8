// ZEBRA store addresses that appear inside the objects.
//
// The banks HBOOK writes carry links (and a memory table) given as word
// addresses inside the store /PAWC/ of 1,000,000 words. Readers relocate
// them and ignore their values, but a byte-identical file needs the values
// the library had: fixed bases, lowered by 1152 for every initial directory
// record beyond two, minus a shift S(k) that grows each time ZEBRA moves
// HBOOK's banks to make room for the directory, k being the number of
// directory extensions made before the object is written.
#pragma once

#include <cstdint>

#include "hbook/layout.h"

namespace bdt::hbook {

// Addresses of one ntuple's banks ("L", the address of a bank's next link).
struct NtupleBankAddresses {
  uint32_t hidn = 0;
  uint32_t hcon = 0;
  uint32_t hlim = 0;
};

struct StoreAddresses {
  uint32_t pawc_directory = 0;    // HBOOK's in-memory //PAWC directory bank
  NtupleBankAddresses ntuple[2];  // ntuple 10, ntuple 12 (booking order)
};

// S(k) for the layout: measured tables for the default layout and for the
// extended layout with quota 100,000; other layouts (never produced by the
// program, only by explicit "Q" options) borrow the table of their format.
uint32_t store_shift(const Layout& layout, uint32_t extensions);

StoreAddresses store_addresses(const Layout& layout, uint32_t extensions);

}  // namespace bdt::hbook
