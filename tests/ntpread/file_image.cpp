/*
 * Turns directory words, keys and bank words into byte offsets within a golden file held in
 * memory, and reads or overwrites the words there. Directory positions are computed from the
 * image's own bytes, while object and bank positions come from running the reader over them. A
 * bank write passes through both: bank_word finds the object word, object_word turns it into an
 * offset, and set_word stores the value. Nothing is cached, so each lookup sees earlier damage,
 * and a test that changes several words must look up positions before it spoils what the lookup
 * relies on.
 */
#include "tests/ntpread/file_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "format/file_format.h"
#include "tests/ntpread/golden_cases.h"
#include "tools/ntpread/directory.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpread/object_reader.h"
#include "tools/ntpread/record_store.h"
#include "tools/ntpread/zebra_banks.h"

namespace bdt::ntp::test {
namespace {

// store is built from source and dir from store. Members are initialised in the order they are
// declared, so that order must stay.
struct Located {
  MemorySource source;
  RecordStore store;
  Directory dir;
  explicit Located(std::span<const std::byte> b) : source(b), store(source), dir(store) {}
};

// Throws instead of returning null, so callers can use the result directly. They keep the Located
// alive for as long as they use the reference.
const Key& find_key(const Directory& dir, int32_t id, int32_t number) {
  const Key* key = dir.find(id, number);
  if (key == nullptr) throw std::runtime_error("golden file has no key " + key_name(id, number));
  return *key;
}

// k counts from 1. An object fills its first record to the end and then goes on from word 1 of the
// continuation record, with any further records taken as consecutive. For an object at word 1 of
// record 4 continuing in record 5, head is 1024: word 1024 lies at byte 16380 and word 1025 at 4 *
// 4096 = 16384.
uint64_t offset_in_object(const ObjectLocation& loc, uint64_t k) {
  const uint64_t head = std::min<uint64_t>(loc.length, format::kPastRecordEnd - loc.first_word);
  if (k <= head) {
    return (loc.first_record - 1) * format::kRecordBytes + 4 * (loc.first_word - 1 + k - 1);
  }
  return (loc.continuation_record - 1) * format::kRecordBytes + 4 * (k - head - 1);
}

// The Hollerith word of a 4-character bank name.
uint32_t name_word(const char* name) {
  // Four characters are read whatever the name's length, so it must have at least four.
  const char text[5] = {name[0], name[1], name[2], name[3], 0};
  return format::hollerith(text);
}

}  // namespace

FileImage::FileImage(const std::string& path) : bytes_(read_bytes(path)) {}

// File words are big-endian and are put together byte by byte, so the host's byte order does not
// matter: 00 04 00 01 gives 0x00040001. The offset is not checked against the size.
uint32_t FileImage::word_at(uint64_t off) const {
  uint8_t b[4];
  std::memcpy(b, bytes_.data() + off, 4);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

void FileImage::set_word(std::vector<std::byte>& bytes, uint64_t off, uint32_t v) {
  for (uint64_t i = 0; i < 4; ++i) bytes[off + i] = std::byte(v >> (24 - 8 * i));
}

// Directory words run through records of 1024 words that need not be adjacent: the first is fixed,
// the others are looked up in the list at LD. Word 1044 is in chunk 2 at index 19, so if that
// chunk is record 3 it lies at byte 8192 + 76 = 8268.
uint64_t FileImage::directory_word(uint64_t w) const {
  using namespace format;
  const uint64_t chunk = (w - 1) / kRecordWords + 1;
  const uint64_t record2 = uint64_t{kRecordBytes} * (kFirstDirectoryRecord - 1);
  // LD is read by plain offset because dir() calls this function and would recurse without end.
  const uint64_t ld = word_at(record2 + 4 * (kDirLd - 1));
  const uint64_t record =
      chunk == 1 ? kFirstDirectoryRecord : word_at(record2 + 4 * (ld + chunk - 1));
  return (record - 1) * kRecordBytes + 4 * ((w - 1) % kRecordWords);
}

// Scans the entries from LK up to LF and returns the first match, using the image as it is now. A
// key whose ID or number has been changed is no longer found under the old one.
uint64_t FileImage::key_entry(int32_t id, int32_t number) const {
  const uint64_t lk = dir(format::kDirLk), lf = dir(format::kDirLf);
  for (uint64_t k = lk; k < lf; k += format::kKeyEntryWords) {
    if (dir(k + format::kKeyId) == uint32_t(id) &&
        dir(k + format::kKeyNumber) == uint32_t(number)) {
      return k;
    }
  }
  throw std::runtime_error("golden file has no key " + key_name(id, number));
}

uint64_t FileImage::cycle_entry(int32_t id, int32_t number) const {
  return dir(key_entry(id, number));
}

uint64_t FileImage::object_word(int32_t id, int32_t number, uint64_t k) const {
  const Located f(bytes_);
  return offset_in_object(find_key(f.dir, id, number).newest, k);
}

// The bank's data points into object, so the pointer difference is the zero-based index of data
// word 1. With an index of 10, d = 1 gives object word 11 and d = -4 gives 6; the sum is signed
// because d may be negative.
uint64_t FileImage::bank_word(int32_t id, int32_t number, const char* hollerith, int64_t d) const {
  const Located f(bytes_);
  std::vector<uint32_t> object;
  read_object(f.store, f.dir, find_key(f.dir, id, number).newest, UINT64_MAX, "test", object);
  std::vector<Bank> banks;
  parse_banks(object, "test", banks);
  for (const Bank& b : banks) {
    if (b.hollerith_id == name_word(hollerith)) {
      // data() points at data word 1, object word (index + 1).
      return static_cast<uint64_t>(static_cast<int64_t>(b.data.data() - object.data()) + d);
    }
  }
  throw std::runtime_error(std::string("no bank ") + hollerith + " in key " + key_name(id, number));
}

std::vector<uint64_t> FileImage::structural_words() const {
  const Located f(bytes_);
  std::vector<uint64_t> words;
  const uint64_t lf = dir(format::kDirLf), lc = dir(format::kDirLc), le = dir(format::kDirLe);
  for (uint64_t w = 1; w <= le; ++w) {
    const bool bitmap_or_free =
        (w > dir(format::kDirLb) + format::kBlockCreated && w < dir(format::kDirLs)) ||
        (w >= lf && w < lc);
    if (!bitmap_or_free) words.push_back(directory_word(w));
  }
  std::vector<uint32_t> object;
  std::vector<Bank> banks;
  for (const Key& key : f.dir.keys()) {
    read_object(f.store, f.dir, key.newest, UINT64_MAX, "test", object);
    parse_banks(object, "test", banks);
    // An empty range at 0 skips nothing, so an object without an HCON bank contributes all its
    // words.
    uint64_t skip_from = 0, skip_to = 0;  // HCON data: row values only
    if (const Bank* hcon = find_bank(banks, format::kHcon)) {
      skip_from = static_cast<uint64_t>(hcon->data.data() - object.data()) + 1;
      skip_to = skip_from + hcon->data.size();
    }
    for (uint64_t k = 1; k <= object.size(); ++k) {
      if (k < skip_from || k >= skip_to) words.push_back(offset_in_object(key.newest, k));
    }
  }
  return words;
}

std::vector<FileImage::RowValues> FileImage::row_value_words() const {
  const Located f(bytes_);
  const NtupleFile file = NtupleFile::from_memory(bytes_);
  std::vector<RowValues> out;
  std::vector<uint32_t> object;
  std::vector<Bank> banks;
  for (const NtupleInfo& nt : file.ntuples()) {
    RowValues values{nt.id, {}};
    // Buffers 1..NRZB are keys of their own; the rest is in the header.
    for (uint64_t n = 1; n <= nt.buffers_on_disk + 1; ++n) {
      const bool in_header = n > nt.buffers_on_disk;
      const Key& key = find_key(f.dir, in_header ? nt.id : nt.buffer_key_id,
                                in_header ? 0 : static_cast<int32_t>(n));
      read_object(f.store, f.dir, key.newest, UINT64_MAX, "test", object);
      parse_banks(object, "test", banks);
      const Bank* hcon = find_bank(banks, format::kHcon);
      if (hcon == nullptr) break;  // a header without rows of its own
      const uint64_t first = static_cast<uint64_t>(hcon->data.data() - object.data()) + 1;
      const uint64_t rows = in_header ? nt.rows_in_header() : nt.rows_per_buffer;
      for (uint64_t k = 0; k < rows * nt.columns; ++k) {
        values.offsets.push_back(offset_in_object(key.newest, first + k));
      }
    }
    out.push_back(std::move(values));
  }
  return out;
}

}  // namespace bdt::ntp::test
