/*
 * Reads the directory of an RZ file into memory and answers lookups of keys, cycles and single
 * words. Construction runs in three steps that depend on each other: the directory's records are
 * joined into one array, the keys are decoded from it with their newest cycles, and a sorted index
 * is built over the keys. Each step checks the sizes and pointers it relies on and throws an Error
 * when they don't fit, so a finished directory has passed these checks. Words are numbered from 1,
 * as in the file's own pointers. Older cycles are not decoded in advance but on request, from the
 * same array.
 */
#include "tools/ntpread/directory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "format/directory_entries.h"
#include "format/file_format.h"
#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {
namespace {

using namespace format;

std::string word_text(uint64_t w) { return "directory word " + std::to_string(w); }

// Checked 1-based access to the assembled directory array.
class DirWords {
 public:
  // Keeps a reference to the vector, not a copy, so the vector must outlive this object.
  explicit DirWords(const std::vector<uint32_t>& words) : words_(words) {}
  uint32_t operator[](uint64_t w) const {
    // Word 0 is refused as well, since w - 1 would wrap around to a huge index.
    if (w < 1 || w > words_.size()) {
      throw Error(word_text(w) + " is outside the directory (" + std::to_string(words_.size()) +
                  " words)");
    }
    return words_[w - 1];
  }

 private:
  const std::vector<uint32_t>& words_;
};

// Reads the cycle entry that starts at word p. `key` is the key whose chain led there; it is used
// for the ownership check and the error message.
ObjectLocation decode_cycle(const DirWords& d, uint64_t p, uint32_t version, const Key& key) {
  CycleWords w{};
  for (uint32_t i = 0; i < cycle_words(version); ++i) w[i] = d[p + i];
  const CycleEntry e = format::decode_cycle(w, version);
  // Only the extended format is checked for the owner's ID here. It is compared as raw 32-bit
  // words, so negative IDs match too.
  if (version == kFormatExtended && e.id != std::bit_cast<uint32_t>(key.id)) {
    throw Error("cycle entry at " + word_text(p) + " belongs to ID " + std::to_string(e.id) +
                ", not to key " + key_name(key.id, key.number));
  }
  ObjectLocation loc;
  loc.directory_word = p;
  // The word holds a date as well as the flags; the mask keeps the flags alone.
  loc.flags = e.date_and_flags & kCycleFlagsMask;
  loc.previous = e.previous;
  loc.continuation_record = e.continuation_record;
  loc.first_record = e.first_record;
  loc.first_word = e.first_word;
  loc.length = e.length;
  loc.cycle = e.cycle;
  return loc;
}

KeyEntry key_entry(const DirWords& d, uint64_t k) {
  std::array<uint32_t, kKeyEntryWords> w{};
  for (uint32_t i = 0; i < kKeyEntryWords; ++i) w[i] = d[k + i];
  return decode_key(w);
}

// Packs ID and number into one sortable value, ID in the high half: (1,2) becomes 0x100000002. The
// casts to unsigned stop a negative number from spreading its sign bits into the ID half. Negative
// values therefore sort after positive ones, which does no harm as sorting and searching both use
// this order.
uint64_t index_key(int32_t id, int32_t number) {
  return (uint64_t{std::bit_cast<uint32_t>(id)} << 32) | std::bit_cast<uint32_t>(number);
}

}  // namespace

std::string key_name(int32_t id, int32_t number) {
  return "(" + std::to_string(id) + "," + std::to_string(number) + ")";
}

Directory::Directory(const RecordStore& store, bool truncated_file)
    : record_count_(store.record_count()), truncated_file_(truncated_file) {
  // The order matters: read_keys works on the array that load_words assembles, and build_index on
  // the keys that read_keys decodes.
  load_words(store);
  read_keys();
  build_index();
}

// The binary search relies on load_words having sorted `records_`.
bool Directory::is_directory_record(uint64_t record) const {
  return std::binary_search(records_.begin(), records_.end(), record);
}

// Assembles the directory array from record 2 and the records it lists,
// checking the header words that say how big it is and where its parts are.
void Directory::load_words(const RecordStore& store) {
  // The directory's size is not known yet, so its first record is read alone. The accessor `h`
  // below does no bounds check and may be used only for words 1 to 1024.
  std::vector<uint32_t> first(format::kRecordWords);
  store.read_words(kFirstDirectoryRecord, 1, first);
  auto h = [&](uint64_t w) { return first[w - 1]; };

  if ((h(kDirModes) & kExchangeModeBit) == 0) {
    throw Error(word_text(kDirModes) +
                " has no exchange-mode bit; only exchange-mode files are read");
  }
  format_version_ = h(kDirFormatVersion);
  if (format_version_ > kFormatExtended) {
    throw Error(word_text(kDirFormatVersion) + ": directory format version " +
                std::to_string(format_version_) + " is not supported (0 or 1)");
  }
  const uint64_t ld = h(kDirLd);
  // LD must lie past the fixed header and before word 1024, so that the words at LD and LD + 1,
  // read below, are both inside this record.
  if (ld <= kDirHeaderWords || ld >= format::kRecordWords) {
    throw Error(word_text(kDirLd) + " (LD) is " + std::to_string(ld) + ", not inside record 2");
  }
  const uint64_t nrd = h(ld);
  // Bounding the count by the file's own length also bounds the array allocated from it further
  // down.
  if (nrd < 1 || nrd > record_count_) {
    throw Error(word_text(ld) + " says " + std::to_string(nrd) +
                " directory records; the file has " + std::to_string(record_count_) + " records");
  }
  const uint64_t le = h(kDirLe);
  if (le != nrd * format::kRecordWords) {
    throw Error(word_text(kDirLe) + " (LE) is " + std::to_string(le) + ", expected " +
                std::to_string(nrd) + " records x 1024");
  }
  if (h(ld + 1) != kFirstDirectoryRecord) {
    throw Error(word_text(ld + 1) + ": the first directory record is " + std::to_string(h(ld + 1)) +
                ", not record 2");
  }
  const uint64_t records_used = h(kDirRecordsUsed);
  // The count leaves out record 1, so 9 used records are records 2 to 10 and the highest is the
  // count plus one. The sum is made in 64 bits and cannot wrap.
  records_in_use_ = records_used + 1;
  // A caller that has declared the file truncated gets past this check; records_in_use_ then still
  // holds what the directory claims, which may be more than the file has.
  if (records_used + 1 > record_count_ && !truncated_file_) {
    throw Error(word_text(kDirRecordsUsed) + " says records 2.." +
                std::to_string(records_used + 1) + " are in use, but the file has only " +
                std::to_string(record_count_) +
                " records (truncated? ntpdump --salvage recovers its whole row buffers)");
  }

  std::vector<uint32_t> words(le);
  std::copy(first.begin(), first.end(), words.begin());
  records_.push_back(kFirstDirectoryRecord);
  // The record of chunk j is listed at word LD+j, which always lies in an
  // earlier chunk, so the chunks can be read in order.
  for (uint64_t j = 2; j <= nrd; ++j) {
    const uint64_t rec = words[ld + j - 1];
    // Record 1 is the lock record and record 2 is already the first chunk, so further chunks start
    // at record 3. An unset entry of 0 is refused here too.
    if (rec < 3 || rec > record_count_) {
      throw Error(word_text(ld + j) + ": directory record " + std::to_string(j) + " is record " +
                  std::to_string(rec) + ", outside 3.." + std::to_string(record_count_));
    }
    records_.push_back(rec);
    // Chunk j fills words (j - 1) * 1024 + 1 to j * 1024 of the array, whatever its record number:
    // the third chunk becomes words 2049 to 3072.
    store.read_words(
        rec, 1,
        std::span<uint32_t>(words).subspan((j - 1) * format::kRecordWords, format::kRecordWords));
  }
  // Sorting is possible only now that every chunk has been placed by its listed order. It serves
  // is_directory_record and puts equal records side by side for the check below.
  std::sort(records_.begin(), records_.end());
  if (std::adjacent_find(records_.begin(), records_.end()) != records_.end()) {
    throw Error("the directory lists one record twice (words " + std::to_string(ld + 1) + ".." +
                std::to_string(ld + nrd) + ")");
  }
  words_ = std::move(words);
}

void Directory::read_keys() {
  const DirWords d(words_);
  const uint64_t ld = d[kDirLd], nrd = d[ld], le = d[kDirLe];
  const uint64_t lb = d[kDirLb], ls = d[kDirLs], lk = d[kDirLk], lf = d[kDirLf], lc = d[kDirLc];
  auto order_error = [&](const std::string& what) {
    return Error("directory pointers out of order (" + what + "): LB=" + std::to_string(lb) +
                 " LS=" + std::to_string(ls) + " LK=" + std::to_string(lk) + " LF=" +
                 std::to_string(lf) + " LC=" + std::to_string(lc) + " LE=" + std::to_string(le));
  };
  // The block at LB must start after the list of directory records, which ends at word LD + NRD,
  // and its fixed words must lie inside the array.
  if (lb <= ld + nrd || lb + kBlockCreated > le) throw order_error("LB");
  if (d[lb + kBlockRecordLength] != format::kRecordWords) {
    throw Error(word_text(lb + kBlockRecordLength) + " (record length) is " +
                std::to_string(d[lb + kBlockRecordLength]) + ", not 1024");
  }
  const uint64_t bitmap_words = d[lb + kBlockBitmapWords];
  // LS must leave room for the whole bitmap, whose length is itself read from the file.
  if (ls < lb + kBlockFixedWords + bitmap_words || ls > lk) throw order_error("LS");
  // Equal pointers are allowed and stand for empty areas: LK = LF means no keys, and LC = LE + 1
  // means no cycle entries.
  if (lk > lf || lf > lc || lc > le + 1) throw order_error("LK/LF/LC");
  if (d[kDirWordsPerKey] != kWordsPerKey) {
    throw Error(word_text(kDirWordsPerKey) + ": keys have " + std::to_string(d[kDirWordsPerKey]) +
                " words, expected 2 (ID, number)");
  }
  const uint64_t key_count = d[kDirKeyCount];
  // The key table must fill LK to LF exactly. As LF is already known to lie within the directory,
  // this also keeps the reserve below from asking for more keys than the directory can hold.
  if (lf != lk + kKeyEntryWords * key_count) {
    throw Error(word_text(kDirKeyCount) + ": " + std::to_string(key_count) +
                " keys do not fill words LK=" + std::to_string(lk) +
                " to LF=" + std::to_string(lf));
  }

  // The length of a cycle entry depends on the format version, so the range check below needs it.
  const uint64_t entry_words = cycle_words(format_version_);
  keys_.reserve(key_count);
  for (uint64_t k = lk; k < lf; k += kKeyEntryWords) {
    const KeyEntry entry = key_entry(d, k);
    const uint64_t p = entry.newest_cycle;
    Key key;
    // The words are stored unsigned; the casts keep their bits, so a stored 0xFFFFFFFF becomes -1.
    key.id = std::bit_cast<int32_t>(entry.id);
    key.number = std::bit_cast<int32_t>(entry.number);
    // A deleted key leaves the table (the keys after it move down), so an
    // entry without a cycle is damage.
    if (p == 0) {
      throw Error("damaged file: key " + key_name(key.id, key.number) + " at " + word_text(k) +
                  " has no cycle");
    }
    // The entry's last word must be inside the area as well as its first. If entries were 4 words
    // long and LE were 2048, the last start allowed would be 2045. Whether the start falls on an
    // entry boundary is left to check_cycles.
    if (p < lc || p + entry_words - 1 > le) {
      throw Error("key " + key_name(key.id, key.number) + " at " + word_text(k) +
                  " points to word " + std::to_string(p) + ", outside the cycle area " +
                  std::to_string(lc) + ".." + std::to_string(le));
    }
    key.newest = decode_cycle(d, p, format_version_, key);
    keys_.push_back(key);
  }
}

// The index is kept apart from `keys_`, so the keys stay in file order while lookups use a sorted
// list of positions.
void Directory::build_index() {
  index_.reserve(keys_.size());
  for (uint32_t i = 0; i < keys_.size(); ++i) {
    index_.push_back({index_key(keys_[i].id, keys_[i].number), i});
  }
  std::sort(index_.begin(), index_.end(),
            [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  // After sorting, equal keys are neighbours, so one pass finds any duplicate. Without this check,
  // `find` would return just one of the two.
  for (size_t i = 1; i < index_.size(); ++i) {
    if (index_[i].key == index_[i - 1].key) {
      const Key& k = keys_[index_[i].position];
      throw Error("key " + key_name(k.id, k.number) + " appears twice in the directory");
    }
  }
  // Two keys sharing a cycle entry would read the same object twice.
  std::vector<uint64_t> cycles;
  cycles.reserve(keys_.size());
  for (const Key& k : keys_) cycles.push_back(k.newest.directory_word);
  std::sort(cycles.begin(), cycles.end());
  // Only equal starting words are found here, and only among the newest cycles; check_cycles
  // follows the older ones.
  const auto shared = std::adjacent_find(cycles.begin(), cycles.end());
  if (shared != cycles.end()) {
    throw Error("two keys point to the same cycle entry at " + word_text(*shared));
  }
}

// Takes a 1-based word number and throws for one outside the directory, so callers may pass a
// computed address.
uint32_t Directory::word(uint64_t w) const { return DirWords(words_)[w]; }

// Decodes an older cycle, usually from the `previous` word of a newer one. A `previous` of 0 ends
// the chain and must not be passed on: it lies below LC and would throw.
ObjectLocation Directory::cycle(uint64_t index, const Key& key) const {
  const DirWords d(words_);
  const uint64_t lc = d[kDirLc], le = d[kDirLe];
  if (index < lc || index + cycle_words(format_version_) - 1 > le) {
    throw Error("cycle entry of key " + key_name(key.id, key.number) + " at " + word_text(index) +
                " is outside the cycle area " + std::to_string(lc) + ".." + std::to_string(le));
  }
  return decode_cycle(d, index, format_version_, key);
}

// Returns null when the key is absent. The pointer leads into `keys_`, so it must not be used
// after the directory is gone.
const Key* Directory::find(int32_t id, int32_t number) const {
  const uint64_t wanted = index_key(id, number);
  const auto it = std::lower_bound(index_.begin(), index_.end(), wanted,
                                   [](const IndexEntry& e, uint64_t k) { return e.key < k; });
  // lower_bound gives the first key not below the wanted one, which may be a different key, so
  // equality still has to be tested.
  if (it == index_.end() || it->key != wanted) return nullptr;
  return &keys_[it->position];
}

}  // namespace bdt::ntp
