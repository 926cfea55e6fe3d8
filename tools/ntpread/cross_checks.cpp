#include "tools/ntpread/cross_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "format/file_format.h"
#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {
namespace {

using namespace format;

Error damaged(const std::string& what) { return Error("damaged file: " + what); }

std::string dir_word(uint64_t w) { return "directory word " + std::to_string(w); }

// Where one object's words lie, as file word addresses (0-based, record r
// word w at (r - 1) * 1024 + w - 1), end exclusive.
struct Extent {
  uint64_t begin = 0, end = 0;
  uint64_t cycle_word = 0;  // the cycle entry that places it
};

void check_lock_record(const RecordStore& store) {
  std::vector<uint32_t> lock(format::kRecordWords);
  store.read_words(kLockRecord, 1, lock);
  const auto set = std::find_if(lock.begin(), lock.end(), [](uint32_t w) { return w != 0; });
  if (set != lock.end()) {
    throw damaged("record 1, the lock record, is not all zeros (word " +
                  std::to_string(set - lock.begin() + 1) + ")");
  }
}

// The records in use are 2 .. highest, each marked in the bitmap, and the
// file ends with the highest.
void check_records(const RecordStore& store, const Directory& dir) {
  const uint64_t highest = uint64_t{dir.word(kDirRecordsUsed)} + 1;
  if (highest != store.record_count()) {
    throw damaged(dir_word(kDirRecordsUsed) + " says records 2.." + std::to_string(highest) +
                  " are in use, but the file has " + std::to_string(store.record_count()) +
                  " records");
  }
  const uint64_t quota = dir.word(kDirQuota), lb = dir.word(kDirLb);
  const uint64_t bitmap_words = dir.word(lb + kBlockBitmapWords);
  if (quota < 1 || bitmap_words != (quota - 1) / 32 + 1) {
    throw damaged(dir_word(lb + kBlockBitmapWords) + ": a bitmap of " +
                  std::to_string(bitmap_words) + " words for a quota of " + std::to_string(quota) +
                  " records");
  }
  if (highest > 32 * bitmap_words) {
    throw damaged(std::to_string(highest) + " records in use, more than the bitmap of " +
                  std::to_string(bitmap_words) + " words can mark");
  }
  for (uint64_t i = 0; i < bitmap_words; ++i) {
    // Word i marks records 32 i + 1 .. 32 i + 32, from its lowest bit.
    const uint64_t lo = std::max<uint64_t>(kFirstDirectoryRecord, 32 * i + 1);
    const uint64_t hi = std::min<uint64_t>(highest, 32 * i + 32);
    const uint64_t bits = lo > hi ? 0 : ((uint64_t{2} << (hi - lo)) - 1) << (lo - 32 * i - 1);
    const auto expected = static_cast<uint32_t>(bits);
    const uint32_t found = dir.word(lb + kBlockBitmap + i);
    if (found != expected) {
      throw damaged("the record bitmap (" + dir_word(lb + kBlockBitmap + i) + ") does not mark " +
                    "exactly records 2.." + std::to_string(highest) + ", the records in use");
    }
  }
}

void check_counters(const Directory& dir) {
  const uint64_t lf = dir.word(kDirLf), lc = dir.word(kDirLc);
  if (dir.word(kDirFreeWords) != lc - lf - 1) {
    throw damaged(dir_word(kDirFreeWords) + " says " + std::to_string(dir.word(kDirFreeWords)) +
                  " free words, but LC - LF - 1 is " + std::to_string(lc - lf - 1));
  }
  if (dir.word(kDirKeyTypes) != kKeyTypesBothInteger) {
    throw damaged(dir_word(kDirKeyTypes) + ": key types " + std::to_string(dir.word(kDirKeyTypes)) +
                  ", not two integers (ID, number)");
  }
}

// The next data record after `record`: the following one, unless a
// directory record was handed out between them.
uint64_t next_data_record(const Directory& dir, uint64_t record) {
  uint64_t next = record + 1;
  while (dir.is_directory_record(next)) ++next;
  return next;
}

// An object's place, checked as RZ hands it out: the first part from its
// first word to the end of its first record at most, the rest in the data
// records straight after it, none of them a directory record.
void add_extents(const Directory& dir, const RecordStore& store, const ObjectLocation& c,
                 const std::string& what, std::vector<Extent>& extents) {
  auto fail = [&](const std::string& problem) {
    return damaged(what + " (cycle at " + dir_word(c.directory_word) + ") " + problem);
  };
  const uint64_t nrec = store.record_count();
  if (c.first_record < kFirstDirectoryRecord || c.first_record > nrec ||
      dir.is_directory_record(c.first_record) || c.first_word < 1 ||
      c.first_word > format::kRecordWords || c.length < 1) {
    throw fail("starts at word " + std::to_string(c.first_word) + " of record " +
               std::to_string(c.first_record) + " with " + std::to_string(c.length) +
               " words, not inside a data record of this " + std::to_string(nrec) + "-record file");
  }
  const uint64_t head = std::min<uint64_t>(c.length, format::kRecordWords + 1 - c.first_word);
  const uint64_t start = (c.first_record - 1) * format::kRecordWords + c.first_word - 1;
  extents.push_back({start, start + head, c.directory_word});
  uint64_t rest = c.length - head;
  if (rest == 0) {
    if (c.continuation_record != 0) {
      throw fail("fits in record " + std::to_string(c.first_record) + " but names record " +
                 std::to_string(c.continuation_record) + " as its continuation");
    }
    return;
  }
  const uint64_t expected = next_data_record(dir, c.first_record);
  if (c.continuation_record != expected) {
    throw fail("continues in record " + std::to_string(c.continuation_record) +
               ", not in the next data record " + std::to_string(expected));
  }
  for (uint64_t r = c.continuation_record; rest > 0; ++r) {
    if (r > nrec || dir.is_directory_record(r)) {
      throw fail("runs on into record " + std::to_string(r) +
                 ", which is not a data record of the file");
    }
    const uint64_t n = std::min<uint64_t>(rest, format::kRecordWords);
    extents.push_back(
        {(r - 1) * format::kRecordWords, (r - 1) * format::kRecordWords + n, c.directory_word});
    rest -= n;
  }
}

// Objects never share a word, and the last one ends where the directory
// says the next would start (word 20 of record 19; at the end of the file
// when writing stopped at a record's end, record 19 then being 0).
void check_extents(const Directory& dir, const RecordStore& store, std::vector<Extent>& extents) {
  std::sort(extents.begin(), extents.end(),
            [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
  for (size_t i = 1; i < extents.size(); ++i) {
    if (extents[i].begin < extents[i - 1].end) {
      throw damaged("the objects of the cycles at " + dir_word(extents[i - 1].cycle_word) +
                    " and " + dir_word(extents[i].cycle_word) + " overlap in record " +
                    std::to_string(extents[i].begin / format::kRecordWords + 1));
    }
  }
  const uint64_t current = dir.word(kDirCurrentRecord), next = dir.word(kDirNextWord);
  if (dir.word(kDirBufferRecord) != current) {
    throw damaged(dir_word(kDirBufferRecord) + " says the output buffer holds record " +
                  std::to_string(dir.word(kDirBufferRecord)) + ", but record " +
                  std::to_string(current) + " is the one being filled");
  }
  uint64_t last_data = store.record_count();
  while (last_data > kFirstDirectoryRecord && dir.is_directory_record(last_data)) --last_data;
  uint64_t end = last_data * format::kRecordWords;
  if (current != 0) {
    if (next < 1 || next > kPastRecordEnd) {
      throw damaged(dir_word(kDirNextWord) + ": next free word " + std::to_string(next) +
                    " of a 1024-word record");
    }
    end = (current - 1) * format::kRecordWords + next - 1;
  }
  const uint64_t last = extents.empty() ? end : extents.back().end;
  if (!extents.empty() && last != end) {
    throw damaged("the last object ends at word " +
                  std::to_string((last - 1) % format::kRecordWords + 1) + " of record " +
                  std::to_string((last - 1) / format::kRecordWords + 1) +
                  ", but directory words 19 and 20 say writing stopped before word " +
                  std::to_string(next) + " of record " + std::to_string(current));
  }
}

// Each key's cycles from the newest back to cycle 1: numbered down by one,
// older ones higher in the cycle area, all with the key's flags; together
// they are every entry of the cycle area, each once.
void check_cycles(const RecordStore& store, const Directory& dir) {
  const uint64_t lc = dir.word(kDirLc), le = dir.word(kDirLe);
  const uint64_t entry_words = cycle_words(dir.format_version());
  if ((le + 1 - lc) % entry_words != 0) {
    throw damaged("the cycle area " + std::to_string(lc) + ".." + std::to_string(le) +
                  " is not a whole number of " + std::to_string(entry_words) + "-word entries");
  }
  std::vector<bool> reached((le + 1 - lc) / entry_words, false);
  std::vector<Extent> extents;
  uint64_t words_written = uint64_t{format::kRecordWords} * dir.directory_records().size();
  for (const Key& key : dir.keys()) {
    const std::string name = "key " + key_name(key.id, key.number);
    if (key.number < 0) throw damaged(name + " is neither a header (ID,0) nor a buffer (ID,n)");
    const uint32_t flags = key.number > 0 ? kHiddenKeyFlag : 0;
    ObjectLocation c = key.newest;
    for (;;) {
      const uint64_t slot = (c.directory_word - lc) / entry_words;
      if ((c.directory_word - lc) % entry_words != 0 || reached[slot]) {
        throw damaged(name + ": its cycle at " + dir_word(c.directory_word) +
                      (reached[slot] ? " is also another key's" : " is not an entry's start"));
      }
      reached[slot] = true;
      if (c.flags != flags) {
        throw damaged(name + ": cycle " + std::to_string(c.cycle) + " has flags " +
                      std::to_string(c.flags) + ", expected " + std::to_string(flags) +
                      (flags ? " (a hidden row buffer)" : " (a header)"));
      }
      add_extents(dir, store, c, name + " cycle " + std::to_string(c.cycle), extents);
      words_written += c.length;
      if (c.previous == 0) break;
      if (c.previous <= c.directory_word) {
        throw damaged(name + ": the cycle before cycle " + std::to_string(c.cycle) + " at " +
                      dir_word(c.directory_word) + " is at " + dir_word(c.previous) +
                      ", not higher in the cycle area");
      }
      const ObjectLocation older = dir.cycle(c.previous, key);
      if (older.cycle + 1 != c.cycle) {
        throw damaged(name + ": cycle " + std::to_string(c.cycle) + " is preceded by cycle " +
                      std::to_string(older.cycle));
      }
      c = older;
    }
    if (c.cycle != 1) {
      throw damaged(name + ": its oldest cycle is numbered " + std::to_string(c.cycle) + ", not 1");
    }
  }
  const auto orphan = std::find(reached.begin(), reached.end(), false);
  if (orphan != reached.end()) {
    throw damaged("the cycle entry at " +
                  dir_word(lc + entry_words * static_cast<uint64_t>(orphan - reached.begin())) +
                  " belongs to no key");
  }
  check_extents(dir, store, extents);
  // Words used count every object ever written; objects deleted from a
  // large directory are no longer listed, so the listed ones may be fewer.
  const uint64_t used =
      dir.word(kDirWordsUsed) + uint64_t{1000000} * dir.word(kDirWordsUsedMillions);
  if (used < words_written) {
    throw damaged("directory words 14-15 count " + std::to_string(used) +
                  " words written, fewer than the directory and its objects hold (" +
                  std::to_string(words_written) + ")");
  }
}

}  // namespace

void check_directory(const RecordStore& store, const Directory& directory) {
  check_lock_record(store);
  check_records(store, directory);
  check_counters(directory);
  check_cycles(store, directory);
}

void check_ntuple(const Directory& directory, const NtupleInfo& nt) {
  const std::string name = "ntuple " + std::to_string(nt.id);
  if (nt.bank_number != static_cast<uint32_t>(nt.id)) {
    throw damaged("the header of " + name + " holds the header bank of ntuple " +
                  std::to_string(nt.bank_number));
  }
  // A disk-resident ntuple names its buffer keys by its own ID, buffers or
  // not: a third statement of the ID besides the key and the bank.
  if (nt.buffer_key_id != nt.id) {
    throw damaged(name + " keeps its row buffers under ID " + std::to_string(nt.buffer_key_id));
  }
  const uint64_t in_header = nt.rows_in_header();
  if (nt.next_buffer_word != 1 + uint64_t{nt.columns} * in_header ||
      (nt.buffers_on_disk > 0 && in_header == 0)) {
    throw damaged(name + ": its header counts " + std::to_string(nt.entries) + " rows, " +
                  std::to_string(nt.buffers_on_disk) + " row buffers of " +
                  std::to_string(nt.rows_per_buffer) + " and " + std::to_string(in_header) +
                  " in the header's buffer, but that buffer is filled up to word " +
                  std::to_string(nt.next_buffer_word) + " (" +
                  std::to_string((nt.next_buffer_word - 1) / nt.columns) + " rows of " +
                  std::to_string(nt.columns) + ")");
  }
  const uint64_t object_words =
      kObjectHeaderWords + kOneRangeTable + kBankFixedWords + nt.buffer_words;
  // Objects go into the file in the order they are written, so row buffer
  // n lies before buffer n + 1.
  uint64_t previous_start = 0;
  for (uint64_t n = 1; n <= nt.buffers_on_disk; ++n) {
    const Key* key = directory.find(nt.buffer_key_id, static_cast<int32_t>(n));
    const std::string buffer = "row buffer " + key_name(nt.buffer_key_id, static_cast<int32_t>(n));
    if (key == nullptr) {
      throw damaged(name + " counts " + std::to_string(nt.buffers_on_disk) + " row buffers, but " +
                    buffer + " is not in the directory");
    }
    if (key->newest.cycle != 1 || key->newest.length != object_words) {
      throw damaged(buffer + " is cycle " + std::to_string(key->newest.cycle) + " of " +
                    std::to_string(key->newest.length) + " words, not cycle 1 of " +
                    std::to_string(object_words));
    }
    const uint64_t start =
        (key->newest.first_record - 1) * format::kRecordWords + key->newest.first_word - 1;
    if (n > 1 && start <= previous_start) {
      throw damaged(buffer + " lies in record " + std::to_string(key->newest.first_record) +
                    ", before the row buffer it follows");
    }
    previous_start = start;
  }
}

}  // namespace bdt::ntp
