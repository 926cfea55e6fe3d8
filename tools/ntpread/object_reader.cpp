/*
 * Copies one object's words into a single vector: the part in its first record, then any remainder
 * from a run of continuation records. The location is checked against the record count and the
 * directory's own records before the output is resized or read into. The checks go in order, as
 * the later arithmetic relies on the bounds set by the earlier ones.
 */
#include "tools/ntpread/object_reader.h"

#include <algorithm>
#include <span>

#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {
namespace {

// True if a record of [first, last] is one of the directory's records.
bool overlaps_directory(const Directory& dir, uint64_t first, uint64_t last) {
  // The binary search needs the directory records in ascending order. It finds the first one at or
  // after `first`, so a single comparison with `last` decides: with records 2 and 40, the range
  // 38..41 finds 40 and overlaps, while 41..45 finds none.
  const auto& recs = dir.directory_records();
  const auto it = std::lower_bound(recs.begin(), recs.end(), first);
  return it != recs.end() && *it <= last;
}

}  // namespace

void read_object(const RecordStore& store, const Directory& dir, const ObjectLocation& where,
                 uint64_t max_words, const std::string& what, std::vector<uint32_t>& out) {
  auto fail = [&](const std::string& problem) {
    return Error(what + " (cycle at directory word " + std::to_string(where.directory_word) +
                 "): " + problem);
  };
  const uint64_t nrec = store.record_count();
  if (where.first_record < 2 || where.first_record > nrec ||
      dir.is_directory_record(where.first_record)) {
    throw fail("starts in record " + std::to_string(where.first_record) +
               ", which is not a data record of this " + std::to_string(nrec) + "-record file");
  }
  if (where.first_word < 1 || where.first_word > format::kRecordWords) {
    throw fail("starts at word " + std::to_string(where.first_word) + " of a 1024-word record");
  }
  // This bound comes before the resize below, and a length of at least 1 means there is something
  // to read in the first record.
  if (where.length < 1 || where.length > max_words) {
    throw fail("length " + std::to_string(where.length) + " words, expected 1.." +
               std::to_string(max_words));
  }
  // Words count from 1, so 1025 - first_word of them are left in the first record. An object of
  // 1500 words at word 1000 has 25 here and 1475 in the rest, which rounds up to 2 continuation
  // records.
  const uint64_t head =
      std::min<uint64_t>(where.length, format::kRecordWords + 1 - where.first_word);
  const uint64_t rest = where.length - head;
  if (rest > 0) {
    const uint64_t first = where.continuation_record;
    const uint64_t count = (rest + format::kRecordWords - 1) / format::kRecordWords;
    // Continuation records are handed out after the first record, so a
    // pointer back to it or before it is damage (and could loop).
    if (first <= where.first_record || first > nrec || count > nrec - first + 1) {
      throw fail(std::to_string(where.length) + " words starting in record " +
                 std::to_string(where.first_record) + " continue in records " +
                 std::to_string(first) + ".." + std::to_string(first + count - 1) +
                 ", not after it inside the file (" + std::to_string(nrec) + " records)");
    }
    if (overlaps_directory(dir, first, first + count - 1)) {
      throw fail("continuation records " + std::to_string(first) + ".." +
                 std::to_string(first + count - 1) + " include a directory record");
    }
  }
  // `out` is untouched until here, so a failed check leaves its old contents in place.
  out.resize(where.length);
  std::span<uint32_t> words(out);
  store.read_words(where.first_record, where.first_word, words.first(head));
  if (rest > 0) store.read_words(where.continuation_record, 1, words.subspan(head));
}

}  // namespace bdt::ntp
