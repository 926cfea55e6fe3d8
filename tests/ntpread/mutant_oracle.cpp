/*
 * Tests the reader on damaged copies of a golden file by comparing what it decodes with the intact
 * rows. sweep_words() and fuzz_mutants() change words in the oracle's own image, let run_mutant()
 * call check() and tally the outcome, then put the words back. Every mutant therefore starts from
 * the intact image, and check() must run while the damage is still in place. row_value_at_ tells
 * check() which changed words should show up in the rows.
 */
#include "tests/ntpread/mutant_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>

#include "tests/ntpread/golden_cases.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::ntp::test {

// original_ is decoded from image_, which works because image_ is declared first. The map's
// indices are later applied to decoded rows, so row_value_words() has to list ntuples and values
// in the order decode() returns them.
MutantOracle::MutantOracle(const std::string& golden)
    : image_(golden_file(golden)), original_(decode(image_)) {
  const std::vector<FileImage::RowValues> where = image_.row_value_words();
  for (size_t n = 0; n < where.size(); ++n) {
    for (size_t i = 0; i < where[n].offsets.size(); ++i)
      row_value_at_[where[n].offsets[i]] = {n, i};
  }
}

std::vector<MutantOracle::Ntuple> MutantOracle::decode(const FileImage& image) {
  const NtupleFile file = NtupleFile::from_memory(image.view());
  std::vector<Ntuple> out;
  for (const NtupleInfo& nt : file.ntuples()) {
    Ntuple decoded{nt.id, {}};
    RowReader rows = file.rows(nt);
    for (auto row = rows.next(); !row.empty(); row = rows.next()) {
      decoded.values.insert(decoded.values.end(), row.begin(), row.end());
    }
    out.push_back(std::move(decoded));
  }
  return out;
}

std::string MutantOracle::check(const std::vector<uint64_t>& changed, bool& accepted) const {
  accepted = false;
  std::vector<Ntuple> read;
  // decode() also reads all rows, so an Error raised halfway through them is a refusal too. Other
  // exceptions pass through to the test.
  try {
    read = decode(image_);
  } catch (const Error&) { return ""; }
  accepted = true;
  // Only changed row values are patched in, from the image as it stands; a change anywhere else
  // must leave the rows as they were.
  std::vector<Ntuple> expected = original_;
  for (uint64_t off : changed) {
    const auto at = row_value_at_.find(off);
    if (at != row_value_at_.end()) {
      expected[at->second.first].values[at->second.second] = image_.word_at(off);
    }
  }
  if (read.size() != expected.size()) {
    return "accepted with " + std::to_string(read.size()) + " ntuples instead of " +
           std::to_string(expected.size());
  }
  for (size_t n = 0; n < read.size(); ++n) {
    const std::string name = "ntuple " + std::to_string(expected[n].id);
    if (read[n].id != expected[n].id) {
      return "accepted with ntuple " + std::to_string(read[n].id) + " in place of " + name;
    }
    // std::mismatch below takes no end for the second range, so the lengths have to agree first.
    if (read[n].values.size() != expected[n].values.size()) {
      return "accepted with " + std::to_string(read[n].values.size()) + " values of " + name +
             " instead of " + std::to_string(expected[n].values.size());
    }
    const auto diff =
        std::mismatch(read[n].values.begin(), read[n].values.end(), expected[n].values.begin());
    // The position counts values row after row: in an ntuple of 4 columns, value 10 is row 2,
    // column 2, both from 0.
    if (diff.first != read[n].values.end()) {
      return "accepted with value " + std::to_string(diff.first - read[n].values.begin()) + " of " +
             name + " changed";
    }
  }
  return "";
}

namespace {

// Unsigned arithmetic wraps, so 0 - 1 gives 0xFFFFFFFF. Kinds can coincide: for v = 1, kinds 0, 5
// and 7 all give 0.
uint32_t mutate(uint32_t v, int kind) {
  switch (kind) {
    case 0: return v ^ 1u;
    case 1: return v ^ (1u << 4);
    case 2: return v ^ (1u << 16);  // format 0 record fields are half words
    case 3: return v ^ (1u << 20);  // the cycle number's shift
    case 4: return v ^ (1u << 31);
    case 5: return 0;
    case 6: return v + 1;
    default: return v - 1;
  }
}
// Has to match the cases of mutate(); sweep_words() does not reach a kind beyond it.
constexpr int kKinds = 8;

// May return v itself, in which case that word stays intact. The limits sit around 1024 and the
// edges of 16, 20, 31 and 32 bits.
uint32_t fuzz_value(std::mt19937_64& rng, const MutantOracle& oracle, uint32_t v) {
  constexpr uint32_t limits[] = {0,       1,     2,          3,          8,         10,
                                 12,      1023,  1024,       1025,       0xFFFF,    0x10000,
                                 0xFFFFF, 0x800, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  switch (rng() % 6) {
    case 0: return static_cast<uint32_t>(rng() % 64);
    case 1: return v + 1;
    case 2: return v - 1;
    case 3: return limits[rng() % std::size(limits)];
    // The cast is needed only because image() is not const; the word is just read. It may be one
    // this mutant has already damaged.
    case 4: return const_cast<MutantOracle&>(oracle).image().word_at(4 * (rng() % oracle.words()));
    default: return v ^ (uint32_t{1} << (rng() % 32));
  }
}

std::string describe(uint64_t off, uint32_t from, uint32_t to) {
  char text[80];
  std::snprintf(text, sizeof text, " byte %llu: %08x -> %08x", static_cast<unsigned long long>(off),
                from, to);
  return text;
}

void run_mutant(const MutantOracle& oracle, const std::vector<uint64_t>& changed,
                const std::string& described, MutantTally& tally) {
  bool accepted = false;
  const std::string problem = oracle.check(changed, accepted);
  (accepted ? tally.accepted : tally.refused) += 1;
  // The count goes up only for a real problem and continues past 20, so the caller's check on
  // wrong sees them all.
  if (!problem.empty() && ++tally.wrong <= 20) ADD_FAILURE() << described << ": " << problem;
}

}  // namespace

MutantTally sweep_words(MutantOracle& oracle, const std::vector<uint64_t>& offsets) {
  MutantTally tally;
  for (uint64_t off : offsets) {
    const uint32_t original = oracle.image().word_at(off);
    for (int kind = 0; kind < kKinds; ++kind) {
      const uint32_t damaged = mutate(original, kind);
      // Zeroing a zero word, for instance, would test the intact file and count as accepted.
      if (damaged == original) continue;
      oracle.image().set_word_at(off, damaged);
      run_mutant(oracle, {off}, describe(off, original, damaged), tally);
      oracle.image().set_word_at(off, original);
    }
  }
  return tally;
}

MutantTally fuzz_mutants(MutantOracle& oracle, int mutants, uint64_t seed) {
  std::mt19937_64 rng(seed);  // fixed: failures must reproduce
  // Taken before any damage, so the choice of words does not depend on earlier mutants.
  const std::vector<uint64_t> structure = oracle.image().structural_words();
  MutantTally tally;
  for (int m = 0; m < mutants; ++m) {
    std::vector<uint64_t> changed;
    std::vector<uint32_t> originals;
    std::string described = "mutant " + std::to_string(m) + ":";
    const int count = 1 + static_cast<int>(rng() % 3);
    for (int c = 0; c < count; ++c) {
      const uint64_t off =
          rng() % 10 < 8 ? structure[rng() % structure.size()] : 4 * (rng() % oracle.words());
      // A repeated word is dropped, so a mutant can have fewer than count words, and originals
      // holds intact values only.
      if (std::find(changed.begin(), changed.end(), off) != changed.end()) continue;
      const uint32_t original = oracle.image().word_at(off);
      const uint32_t damaged = fuzz_value(rng, oracle, original);
      changed.push_back(off);
      originals.push_back(original);
      oracle.image().set_word_at(off, damaged);
      described += describe(off, original, damaged);
    }
    run_mutant(oracle, changed, described, tally);
    for (size_t c = changed.size(); c-- > 0;) oracle.image().set_word_at(changed[c], originals[c]);
  }
  return tally;
}

}  // namespace bdt::ntp::test
