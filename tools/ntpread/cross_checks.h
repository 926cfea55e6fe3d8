// Cross-checks of the facts a file states twice. The format has no
// checksum, so a changed row value cannot be seen; but every structural
// fact is written in more than one way (a count and the things counted, a
// pointer and what it points to), and a file in which two of them disagree
// is damaged, however well each part reads on its own. Each check throws
// ntp::Error("damaged file: ...") saying which facts disagree.
#pragma once

#include "tools/ntpread/directory.h"
#include "tools/ntpread/ntuple_header.h"
#include "tools/ntpread/record_store.h"

namespace bdt::ntp {

// The directory against itself and the file: the lock record, the records
// in use against the file's length and the record bitmap, the free-word
// count, the key types, every key's chain of cycles (numbers, flags, each
// entry of the cycle area reached exactly once), and every object's place:
// inside the data records, continued in the next one, overlapping no other
// object and ending where the directory says writing stopped.
void check_directory(const RecordStore& store, const Directory& directory);

// A finished ntuple's header against its buffers: the header bank's ID,
// the buffer key ID, the fill position of the header's buffer against the
// entries, and every row buffer it counts present once, of the buffer
// object's length.
void check_ntuple(const Directory& directory, const NtupleInfo& ntuple);

}  // namespace bdt::ntp
