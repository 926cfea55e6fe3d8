// The oracle for damaged files. The format has no checksum, so a changed row
// value reads as a changed row value; but every other word is structure
// that the file states twice, so a mutant the reader accepts must decode to
// the original rows, except that a mutated word that is a row value reads
// as mutated.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/ntpread/file_image.h"

namespace bdt::ntp::test {

class MutantOracle {
 public:
  explicit MutantOracle(const std::string& golden);

  FileImage& image() { return image_; }
  uint64_t words() const { return image_.view().size() / 4; }

  // Reads the image as mutated now, at the words at byte offsets `changed`.
  // Returns "" when the reader refuses it or reads what the oracle expects,
  // else what differs; `accepted` says which of the two it was.
  std::string check(const std::vector<uint64_t>& changed, bool& accepted) const;

 private:
  struct Ntuple {
    int32_t id = 0;
    std::vector<uint32_t> values;  // row after row
  };
  static std::vector<Ntuple> decode(const FileImage& image);

  FileImage image_;
  std::vector<Ntuple> original_;
  // Byte offset of a row value -> (ntuple index, value index).
  std::map<uint64_t, std::pair<size_t, size_t>> row_value_at_;
};

// How a run of mutants went; each wrong one is also a test failure (the
// first 20 with what was changed and what read wrong).
struct MutantTally {
  int accepted = 0, refused = 0, wrong = 0;
};

// The words at `offsets`, one at a time, each changed in eight ways that
// break counts, pointers and flags (low bit, bits 4, 16, 20 and 31, zero,
// one up and down).
MutantTally sweep_words(MutantOracle& oracle, const std::vector<uint64_t>& offsets);

// Seeded mutants of one to three words, as the fuzzer's mutator makes them
// (small counts, neighbours, limits, another word of the file, one bit),
// mostly of structural words.
MutantTally fuzz_mutants(MutantOracle& oracle, int mutants, uint64_t seed);

}  // namespace bdt::ntp::test
