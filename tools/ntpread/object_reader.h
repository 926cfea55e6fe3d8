// Gathering the words of one object: its part in the first record, then the
// consecutive continuation records, after checking that all of them exist
// and are data records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ntpread/directory.h"
#include "tools/ntpread/record_store.h"

namespace bdt::ntp {

// Replaces `out` with the object's words. `max_words` bounds what the caller
// can expect, so a damaged length never causes a large allocation; `what`
// names the object in messages (e.g. "key (12,7)").
void read_object(const RecordStore& store, const Directory& dir, const ObjectLocation& where,
                 uint64_t max_words, const std::string& what, std::vector<uint32_t>& out);

}  // namespace bdt::ntp
