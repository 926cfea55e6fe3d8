/*
 * Compares totals gathered by a finished read and sends a warning for each oddity found, changing
 * nothing in the values themselves. The checks share no state and need no order among themselves;
 * each is silent when its numbers are in order.
 */
#include "input/input_warnings.h"

#include <string>
#include <utility>

#include "input/input_failure.h"
#include "input/readers.h"

namespace bdt {

void check_event_counts(int32_t events, int32_t signal, int32_t background, bool more_may_follow) {
  // Widened before adding: two counts of 2000000000 sum to 4000000000, which overflows 32 bits.
  if (int64_t{events} == int64_t{signal} + background) return;
  input_warning(std::string(kEventFile) + " holds " + std::to_string(events) +
                (more_may_follow ? " events or more (no more are read)" : " events") +
                ", its counts say " + std::to_string(signal) + " signal + " +
                std::to_string(background) + " background; the efficiencies use the counts");
}

void check_count_signs(int32_t signal, int32_t background) {
  // Both counts are tested, so one call can give two warnings.
  for (const auto& [what, count] :
       {std::pair{"signal", signal}, std::pair{"background", background}})
    if (count < 0)
      input_warning(std::string(kEventFile) + ", line 1: the " + what + " count is negative (" +
                    std::to_string(count) + "); it is used as it stands");
}

void check_ignored_values(int64_t values, int64_t lines) {
  // Only the number of values decides whether to warn; the number of lines just words the message.
  if (values == 0) return;
  input_warning(std::string(kEventFile) + ": " + std::to_string(values) +
                (values == 1 ? " value" : " values") + " after an event's 52nd on " +
                std::to_string(lines) + (lines == 1 ? " line were" : " lines were") +
                " not read (the rest of the line holding an event's 52nd value is skipped; a "
                "decimal comma, as in 1,5, makes two values of one)");
}

// The caller decides what counts as such a file; this only words the result.
void check_line_ends(bool only_carriage_returns) {
  if (!only_carriage_returns) return;
  input_warning(std::string(kEventFile) +
                " has carriage returns but no line feed: it reads as one line, the counts', "
                "and no events (save it with Unix or DOS line ends)");
}

}  // namespace bdt
