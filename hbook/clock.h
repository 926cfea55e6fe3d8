// The clock behind every date/time word of the file, and its packing.
//
// Production reads time() and converts it to local time, as the file
// records the writing machine's wall clock. Tests pin it to a fixed local
// time so that files can be compared byte for byte.
#pragma once

#include <cstdint>

namespace bdt::hbook {

// RZ date/time word for a local wall-clock minute. The count
//   C = minute + 60*(hour + 24*(day + 31*(month + 12*YY)))
// with YY = year-1986 for 1986..1999 and (year mod 100)+14 from 2000 on,
// is kept modulo 2^24 (it overflows since 2017; readers truncate as well)
// in bits 8..31. Bits 0..7 are left zero for the caller's flags.
uint32_t pack_date_word(int year, int month, int day, int hour, int minute);

// Date word for "now": the pinned time if one is set, else the local time.
uint32_t current_date_word();

// Pins the clock to a local wall-clock minute (tests only).
void pin_clock(int year, int month, int day, int hour, int minute);

// Returns to the system clock.
void unpin_clock();

}  // namespace bdt::hbook
