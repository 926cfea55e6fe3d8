#include "file_structure.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <tuple>

#include "format/file_format.h"

namespace bdt::hbook::test {

using namespace format;

std::vector<Cycle> all_cycles(const ntp::NtupleFile& file) {
  const ntp::Directory& dir = file.directory();
  std::vector<Cycle> cycles;
  for (const ntp::Key& key : dir.keys()) {
    // Newest first, then along the chain of older cycles.
    for (ntp::ObjectLocation at = key.newest;; at = dir.cycle(at.previous, key)) {
      cycles.push_back({key.id, key.number, at});
      if (at.previous == 0) break;
    }
  }
  return cycles;
}

const ntp::NtupleInfo& ntuple(const ntp::NtupleFile& file, int32_t id) {
  const ntp::NtupleInfo* info = file.find(id);
  if (info == nullptr) throw std::runtime_error("no ntuple " + std::to_string(id) + " in the file");
  return *info;
}

std::vector<std::string> structure_problems(const ntp::NtupleFile& file) {
  std::vector<std::string> problems;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) problems.push_back(what);
  };
  const ntp::Directory& d = file.directory();
  auto dir = [&](uint64_t w) { return d.word(w); };
  const std::vector<Cycle> cycles = all_cycles(file);
  const uint64_t last = file.record_count();
  const uint32_t lb = dir(kDirLb), lf = dir(kDirLf), lc = dir(kDirLc), le = dir(kDirLe);
  expect(dir(kDirRecordsUsed) == last - 1, "records used (word 13) is not the last record - 1");
  expect(dir(kDirFreeWords) == lc - lf - 1, "NFREE (word 22) is not LC - LF - 1");
  expect(dir(kDirKeyCount) * kKeyEntryWords == lf - dir(kDirLk), "key count disagrees with LK..LF");
  const uint32_t entry_words = cycle_words(file.format_version());
  expect((le + 1 - lc) % entry_words == 0, "cycle block is not whole entries");
  // Bitmap: exactly records 2..last are in use.
  for (uint32_t r = 1; r <= dir(lb + kBlockBitmapWords) * 32; ++r) {
    const bool set = (dir(lb + kBlockBitmap + bitmap_word_of(r)) & bitmap_bit_of(r)) != 0;
    if (set != (r >= kFirstDirectoryRecord && r <= last)) {
      problems.push_back("bitmap bit of record " + std::to_string(r) + " is wrong");
      break;
    }
  }
  // Every cycle entry in [LC, LE] belongs to exactly one key chain.
  std::set<uint64_t> chained;
  for (const Cycle& c : cycles) chained.insert(c.at.directory_word);
  expect(chained.size() == (le + 1 - lc) / entry_words, "cycle entries outside any key chain");
  // Buffers are hidden keys, headers are not.
  for (const Cycle& c : cycles) {
    expect(c.at.flags == (c.key_number == 0 ? 0 : kHiddenKeyFlag),
           "key (" + std::to_string(c.key_id) + "," + std::to_string(c.key_number) +
               ") has cycle flags " + std::to_string(c.at.flags));
  }
  // Objects tile the data records: sorted by position, each starts where
  // the previous ended, continuing over the next records that are not
  // directory records, and the last data record is the file's last one
  // unless a directory record follows it.
  const std::vector<uint64_t>& dir_list = d.directory_records();
  const std::set<uint64_t> dir_records(dir_list.begin(), dir_list.end());
  std::vector<Cycle> sorted = cycles;
  std::sort(sorted.begin(), sorted.end(), [](const Cycle& a, const Cycle& b) {
    return std::pair(a.at.first_record, a.at.first_word) <
           std::pair(b.at.first_record, b.at.first_word);
  });
  // Cursor: after the end of the previous object.
  uint64_t record = 0;
  uint32_t next_word = kPastRecordEnd;
  bool ended_in_continuation = false;
  uint64_t words = 0, skipped = 0;
  auto next_data_record = [&](uint64_t r) {
    do ++r;
    while (dir_records.count(r));
    return r;
  };
  // Moves the cursor over an object of `length` words starting at it.
  auto advance = [&](uint64_t length) {
    if (record == 0 || next_word == kPastRecordEnd) {
      record = next_data_record(record == 0 ? kLockRecord : record);
      next_word = 1;
    }
    const uint64_t first_record = record;
    uint64_t left = length;
    while (left > kPastRecordEnd - next_word) {
      left -= kPastRecordEnd - next_word;
      record = next_data_record(record);
      next_word = 1;
    }
    next_word += static_cast<uint32_t>(left);
    ended_in_continuation = record != first_record;
  };
  for (const Cycle& c : sorted) {
    words += c.at.length;
    const bool fresh = record == 0 || next_word == kPastRecordEnd;
    auto starts_at_cursor = [&] {
      const uint64_t r = fresh ? next_data_record(record == 0 ? kLockRecord : record) : record;
      return c.at.first_record == r && c.at.first_word == (fresh ? 1 : next_word);
    };
    if (!starts_at_cursor()) {
      // A first header deleted by HROUT in a directory beyond 65,536 words
      // keeps its place in the data but has no cycle entry.
      const auto saved = std::tuple(record, next_word, ended_in_continuation);
      bool found = false;
      for (uint32_t gap : {60u, 64u}) {
        std::tie(record, next_word, ended_in_continuation) = saved;
        advance(gap);
        const bool fresh_after = record == 0 || next_word == kPastRecordEnd;
        const uint64_t r = fresh_after ? next_data_record(record) : record;
        if (c.at.first_record == r && c.at.first_word == (fresh_after ? 1 : next_word)) {
          skipped += gap;
          found = true;
          break;
        }
      }
      if (!found) {
        problems.push_back("object of key (" + std::to_string(c.key_id) + "," +
                           std::to_string(c.key_number) + ") cycle " + std::to_string(c.at.cycle) +
                           " does not start where the previous object ended");
        return problems;
      }
    }
    const uint32_t space = kPastRecordEnd - c.at.first_word;
    expect((c.at.length <= space) == (c.at.continuation_record == 0),
           "continuation record set although the object fits, or missing");
    if (c.at.continuation_record != 0) {
      expect(c.at.continuation_record == next_data_record(c.at.first_record),
             "continuation record is not the next data record");
    }
    advance(c.at.length);
  }
  // Words 18..20 describe where the next object would go.
  if (!sorted.empty()) {
    if (next_word == kPastRecordEnd && ended_in_continuation) {
      expect(dir(kDirBufferRecord) == 0 && dir(kDirCurrentRecord) == 0 && dir(kDirNextWord) == 1,
             "words 18..20 after an object ending a continuation record");
    } else {
      expect(dir(kDirBufferRecord) == record && dir(kDirCurrentRecord) == record &&
                 dir(kDirNextWord) == next_word,
             "words 18..20 do not point after the last object");
    }
    expect(record <= last, "data beyond the end of the file");
    uint64_t after = record + 1;
    while (dir_records.count(after)) ++after;
    expect(after == last + 1, "records beyond the last object that are not directory records");
  }
  // Words used: directory records plus every object ever written; deleted
  // first headers (60 and 64 words) still count.
  const uint64_t used = uint64_t{dir(kDirWordsUsedMillions)} * 1000000 + dir(kDirWordsUsed);
  const uint64_t counted = uint64_t{kRecordWords} * dir_list.size() + words;
  expect(used == counted + skipped, "words used (14, 15) disagree with the objects");
  return problems;
}

}  // namespace bdt::hbook::test
