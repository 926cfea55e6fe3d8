#include "input/input_warnings.h"

#include <string>

#include "input/input_failure.h"
#include "input/readers.h"

namespace bdt {

void check_event_counts(int32_t events, int32_t signal, int32_t background, bool more_may_follow) {
  if (int64_t{events} == int64_t{signal} + background) return;
  input_warning(std::string(kEventFile) + " holds " + std::to_string(events) +
                (more_may_follow ? " events or more (no more are read)" : " events") +
                ", its counts say " + std::to_string(signal) + " signal + " +
                std::to_string(background) + " background; the efficiencies use the counts");
}

}  // namespace bdt
