// The top directory of the file: its header is checked word by word, its key
// table is indexed once so any key is found in O(log keys).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ntpread/record_store.h"

namespace bdt::ntp {

// Where one cycle of a key (one written object) lies in the file.
struct ObjectLocation {
  uint64_t first_record = 0;
  uint32_t first_word = 0;           // 1..1024 inside first_record
  uint64_t continuation_record = 0;  // 0 if the object fits in its first record
  uint64_t length = 0;               // words
  uint32_t flags = 0;                // low byte of the cycle's date word
  uint32_t cycle = 0;
  uint64_t directory_word = 0;  // where the cycle entry is
  uint64_t previous = 0;        // the key's older cycle entry, 0 if none
};

struct Key {
  int32_t id = 0;      // first key word (the HBOOK ID)
  int32_t number = 0;  // second key word: 0 = header, n = n-th buffer
  ObjectLocation newest;
};

std::string key_name(int32_t id, int32_t number);  // "(10,3)"

class Directory {
 public:
  // Reads and checks the directory; throws ntp::Error on any inconsistency,
  // except, with `truncated_file`, that of records in use past the end of
  // the file (to salvage what a truncated file still holds).
  explicit Directory(const RecordStore& store, bool truncated_file = false);

  uint32_t format_version() const { return format_version_; }
  uint64_t record_count() const { return record_count_; }
  // The records the directory says are in use (2..records_in_use()).
  uint64_t records_in_use() const { return records_in_use_; }
  bool truncated() const { return records_in_use_ > record_count_; }
  const std::vector<uint64_t>& directory_records() const { return records_; }  // sorted
  bool is_directory_record(uint64_t record) const;

  // Live keys in directory (creation) order.
  const std::vector<Key>& keys() const { return keys_; }
  const Key* find(int32_t id, int32_t number) const;

  // The assembled directory array: word w (1-based, as its pointers count).
  // Throws ntp::Error outside it.
  uint32_t word(uint64_t w) const;
  uint64_t word_count() const { return words_.size(); }

  // The cycle entry at directory word `index` of `key`, e.g. an older one
  // (ObjectLocation::previous). Throws ntp::Error if it lies outside the
  // cycle area or names another key.
  ObjectLocation cycle(uint64_t index, const Key& key) const;

 private:
  struct IndexEntry {
    uint64_t key;
    uint32_t position;
  };

  void load_words(const RecordStore& store);
  void read_keys();
  void build_index();

  uint32_t format_version_ = 0;
  uint64_t record_count_ = 0;
  uint64_t records_in_use_ = 0;
  bool truncated_file_ = false;
  std::vector<uint32_t> words_;
  std::vector<uint64_t> records_;
  std::vector<Key> keys_;
  std::vector<IndexEntry> index_;
};

}  // namespace bdt::ntp
