#include "hbook/clock.h"

#include <ctime>
#include <optional>

#include "format/file_format.h"

namespace bdt::hbook {

namespace {

std::optional<uint32_t> pinned_word;

// The system clock is read once per object write; localtime_r is cheap next
// to a record write, but a minute cache keeps it off the profile entirely.
time_t cached_minute = -1;
uint32_t cached_word = 0;

}  // namespace

uint32_t pack_date_word(int year, int month, int day, int hour, int minute) {
  const int yy = year >= 2000 ? year % 100 + 14 : year - 1986;
  const uint32_t count =
      static_cast<uint32_t>(minute + 60 * (hour + 24 * (day + 31 * (month + 12 * yy))));
  return (count & format::kDateMask) << format::kDateShift;
}

uint32_t current_date_word() {
  if (pinned_word) return *pinned_word;
  const time_t now = time(nullptr);
  // Local offsets change on whole minutes, so one conversion per minute is exact.
  if (now / 60 != cached_minute) {
    std::tm local{};
    localtime_r(&now, &local);
    cached_word = pack_date_word(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min);
    cached_minute = now / 60;
  }
  return cached_word;
}

void pin_clock(int year, int month, int day, int hour, int minute) {
  pinned_word = pack_date_word(year, month, day, hour, minute);
}

void unpin_clock() { pinned_word.reset(); }

}  // namespace bdt::hbook
