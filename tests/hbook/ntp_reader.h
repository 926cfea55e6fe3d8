// A reader of the files the layer writes, written independently of it for
// the tests: it decodes the directory the way an RZ reader does, checks the
// file's structural invariants, and hands back every row.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bdt::hbook::test {

struct Cycle {
  uint32_t index = 0;  // directory word of the entry
  uint32_t key_id = 0, key_number = 0;
  uint32_t previous = 0, flags = 0, cycle = 0;
  uint32_t first_record = 0, first_word = 0, continuation = 0, length = 0;
};

struct NtupleInfo {
  uint32_t id = 0;
  uint32_t columns = 0, entries = 0, buffers = 0;
  uint32_t header_cycle = 0;
  std::string title;
  std::vector<std::string> tags;
  std::vector<uint32_t> ranges;  // HLIM words of the newest header
};

class NtpFile {
 public:
  // Reads the whole file; throws on anything a reader could not get past.
  explicit NtpFile(const std::string& path);

  uint32_t word(uint32_t record, uint32_t w) const;  // 1-based
  uint32_t dir(uint32_t index) const { return dir_.at(index - 1); }
  uint32_t format_version() const { return dir(16); }
  uint32_t record_count() const { return static_cast<uint32_t>(bytes_.size() / 4096); }
  const std::vector<uint32_t>& directory_records() const { return dir_records_; }
  const std::vector<Cycle>& cycles() const { return cycles_; }  // newest cycles of all keys + older ones

  // Every structural rule a writer must keep; empty when all hold.
  std::vector<std::string> structure_problems() const;

  NtupleInfo ntuple(uint32_t id) const;

  // Calls `row` for every row of ntuple `id`, in order (values as bits).
  void for_each_row(uint32_t id,
                    const std::function<void(uint64_t index, const uint32_t* bits)>& row) const;

  // The words of a cycle's object.
  std::vector<uint32_t> object(const Cycle& c) const;

 private:
  const Cycle* newest(uint32_t id, uint32_t number) const;

  std::vector<unsigned char> bytes_;
  std::vector<uint32_t> dir_;
  std::vector<uint32_t> dir_records_;
  std::vector<Cycle> cycles_;
  std::vector<std::array<uint32_t, 3>> keys_;  // newest cycle index, key 1, key 2
};

}  // namespace bdt::hbook::test
