// A golden file held in memory, with helpers that find where a directory
// word, a cycle entry or a bank word lies, so tests can damage it precisely.
// Positions are looked up in the pristine file (with the reader itself).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bdt::ntp::test {

class FileImage {
 public:
  explicit FileImage(const std::string& path);

  std::vector<std::byte>& bytes() { return bytes_; }
  std::span<const std::byte> view() const { return bytes_; }

  uint32_t word_at(uint64_t byte_offset) const;
  void set_word_at(uint64_t byte_offset, uint32_t value) { set_word(bytes_, byte_offset, value); }
  static void set_word(std::vector<std::byte>& bytes, uint64_t byte_offset, uint32_t value);
  void truncate(uint64_t size) { bytes_.resize(size); }

  // Byte offset of directory word w (1-based).
  uint64_t directory_word(uint64_t w) const;
  uint32_t dir(uint64_t w) const { return word_at(directory_word(w)); }
  void set_dir(uint64_t w, uint32_t value) { set_word_at(directory_word(w), value); }

  uint64_t key_entry(int32_t id, int32_t number) const;    // directory word of the key's +0
  uint64_t cycle_entry(int32_t id, int32_t number) const;  // directory word of its w0

  // Byte offset of word k (1-based) of the newest object of key (id, number).
  uint64_t object_word(int32_t id, int32_t number, uint64_t k) const;
  // Object word number of data word d (1-based) of the bank `hollerith`
  // ("HIDN", "HCON", "HLIM") in that object; d = 0 is the status word, -1 ND,
  // -2 NS, -3 NL, -4 the Hollerith ID, -5 the numeric ID.
  uint64_t bank_word(int32_t id, int32_t number, const char* hollerith, int64_t d) const;

  void set_object_word(int32_t id, int32_t number, uint64_t k, uint32_t value) {
    set_word_at(object_word(id, number, k), value);
  }
  void set_bank_word(int32_t id, int32_t number, const char* hollerith, int64_t d, uint32_t value) {
    set_object_word(id, number, bank_word(id, number, hollerith, d), value);
  }

  // Every word that carries structure rather than row values: the live
  // directory (header, record list, keys, cycles) and every object word
  // outside HCON data. Byte offsets; for corruption loops.
  std::vector<uint64_t> structural_words() const;

  // Where every row value lies: for each ntuple in ID order, its ID and the
  // byte offsets of its values, row after row.
  struct RowValues {
    int32_t id = 0;
    std::vector<uint64_t> offsets;
  };
  std::vector<RowValues> row_value_words() const;

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace bdt::ntp::test
