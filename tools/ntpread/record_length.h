// Finding the record length the way an RZ reader does: the length J (in
// words) for which record 2 looks like a consistent top directory.
#pragma once

#include <cstdint>

#include "tools/ntpread/byte_source.h"

namespace bdt::ntp {

// Returns 1024 when the file has 1024-word records. Throws ntp::Error naming
// the length found when it is another one (not supported), or naming the
// inconsistent directory words when no length fits.
uint32_t detect_record_length(const ByteSource& source);

}  // namespace bdt::ntp
