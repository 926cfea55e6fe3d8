/*
 * Reads an ntuple file back without using the layer under test. The constructor loads all bytes,
 * joins the directory records into dir_ and decodes keys_ and cycles_ from it. Rows are then
 * reached step by step: newest() finds a cycle, object() collects its words across records, and
 * banks_of() splits them into banks. structure_problems() checks the layout as a whole and gathers
 * messages, while the other readers throw on the first contradiction. Record and word numbers
 * count from 1.
 */
#include "ntp_reader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace bdt::hbook::test {

namespace {

// Unpacks four characters per word, high byte first, and trims trailing blanks: 0x41422020 gives
// "AB". The shift binds tighter than the mask, so each byte is isolated before the cast.
std::string hollerith(const uint32_t* w, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>(w[i] >> shift & 0xFF);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A view of one bank. The data pointer leads into the object's word vector, which has to outlive
// the bank.
struct Bank {
  uint32_t name = 0, links = 0, data_length = 0;
  const uint32_t* data = nullptr;
};

// Bank images following the object header: word 0 ends in NL+12, then NL
// links, next/up/origin, numeric and Hollerith ID, NL, NS, ND, status, data.
std::vector<Bank> banks_of(const std::vector<uint32_t>& o) {
  // The first two header words give the lengths of the table and of the bank material; with the
  // three header words they must add up to the object's size.
  if (o.size() < 3) throw std::runtime_error("object shorter than its header");
  const uint32_t table = o[0], material = o[1];
  if (3 + table + material != o.size()) throw std::runtime_error("object length mismatch");
  std::vector<Bank> banks;
  size_t at = 3 + table;
  while (at < o.size()) {
    // With 14 in the low half NL is 2: the name is then 7 words on, ND 10 words on, and the data
    // start after 12 words.
    const uint32_t nl = (o[at] & 0xFFFF) - 12;
    if (at + nl + 10 > o.size()) throw std::runtime_error("bank header cut off");
    Bank b;
    b.links = nl;
    b.name = o[at + nl + 5];
    // NL is stored twice, which makes a wrongly placed start of a bank likely to be noticed here.
    if (o[at + nl + 6] != nl) throw std::runtime_error("bank NL words disagree");
    b.data_length = o[at + nl + 8];
    b.data = &o[at + nl + 10];
    at += nl + 10 + b.data_length;
    if (at > o.size()) throw std::runtime_error("bank data cut off");
    banks.push_back(b);
  }
  return banks;
}

// Bank names as four ASCII characters in one word, first character in the high byte.
constexpr uint32_t kHidn = 0x4849444E, kHcon = 0x48434F4E, kHlim = 0x484C494D;

// Returns the first match as a reference into the caller's vector, so that vector must be a named
// object and not a temporary.
const Bank& find_bank(const std::vector<Bank>& banks, uint32_t name) {
  for (const Bank& b : banks) {
    if (b.name == name) return b;
  }
  throw std::runtime_error("bank missing from object");
}

}  // namespace

NtpFile::NtpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes_.size() < 3 * 4096 || bytes_.size() % 4096 != 0) {
    throw std::runtime_error("not a whole number of 4096-byte records");
  }
  if ((word(2, 9) & 0x800) == 0) throw std::runtime_error("not in exchange mode");
  // Word 25 locates the block whose second word holds the record length.
  const uint32_t lb = word(2, 25);
  if (word(2, lb + 1) != 1024) throw std::runtime_error("record length is not 1024");
  const uint32_t nrd = word(2, 38);
  for (uint32_t j = 0; j < nrd; ++j) {
    const uint32_t r = word(2, 39 + j);
    if (r < 2 || r > record_count()) throw std::runtime_error("directory record outside file");
    dir_records_.push_back(r);
    // The directory records are strung together in the listed order, so word 1025 of dir_ is word
    // 1 of the second one.
    for (uint32_t w = 1; w <= 1024; ++w) dir_.push_back(word(r, w));
  }
  if (dir(30) != 1024 * nrd) throw std::runtime_error("LE disagrees with NRD");
  const bool extended = format_version() == 1;
  // Keys are three words each, from LK up to but not including LF: index of the newest cycle, ID
  // and number.
  for (uint32_t k = dir(27); k < dir(28); k += 3) {
    keys_.push_back({dir(k), dir(k + 1), dir(k + 2)});
    // Follow the chain of cycles of this key, newest first.
    for (uint32_t c = dir(k); c != 0;) {
      Cycle cy;
      cy.index = c;
      cy.key_id = dir(k + 1);
      cy.key_number = dir(k + 2);
      cy.flags = dir(c + 1) & 0xFF;
      // The top 12 bits hold the cycle in both layouts, while the low 20 bits differ: 0x00200400
      // is cycle 2 with 0x400 as first word in the extended layout, or as length in the default
      // one.
      cy.cycle = dir(c + 3) >> 20;
      if (extended) {
        cy.previous = dir(c);
        cy.first_record = dir(c + 2);
        cy.first_word = dir(c + 3) & 0xFFFFF;
        cy.length = dir(c + 4);
        cy.continuation = dir(c + 5);
        // The seventh word of an extended entry repeats the key's ID, which ties the entry to its
        // chain.
        if (dir(c + 6) != cy.key_id) throw std::runtime_error("cycle names another key");
      } else {
        // The default layout packs two 16-bit numbers into a word: 0x00050010 means continuation
        // record 5 and previous entry at 16.
        cy.previous = dir(c) & 0xFFFF;
        cy.continuation = dir(c) >> 16;
        cy.first_record = dir(c + 2) >> 16;
        cy.first_word = dir(c + 2) & 0xFFFF;
        cy.length = dir(c + 3) & 0xFFFFF;
      }
      cycles_.push_back(cy);
      c = cy.previous;
    }
  }
}

uint32_t NtpFile::word(uint32_t record, uint32_t w) const {
  // Record 2, word 9 lies at byte 4096 + 32 = 4128. The bytes are joined high byte first, whatever
  // the host's own order.
  const size_t at = (size_t{record} - 1) * 4096 + (size_t{w} - 1) * 4;
  if (at + 4 > bytes_.size()) throw std::runtime_error("read past the end of the file");
  return uint32_t{bytes_[at]} << 24 | uint32_t{bytes_[at + 1]} << 16 |
         uint32_t{bytes_[at + 2]} << 8 | bytes_[at + 3];
}

std::vector<uint32_t> NtpFile::object(const Cycle& c) const {
  std::vector<uint32_t> o;
  o.reserve(c.length);
  uint32_t r = c.first_record, w = c.first_word;
  while (o.size() < c.length) {
    if (w > 1024) {
      // The first jump is stored in the cycle entry, and later ones go to the following record.
      // 2000 words from word 1001 take 24 from the first record, 1024 from the continuation and
      // 952 from the one after.
      r = r == c.first_record ? c.continuation : r + 1;
      if (r == 0) throw std::runtime_error("object runs past its record without continuation");
      w = 1;
    }
    o.push_back(word(r, w++));
  }
  return o;
}

// The key's first word is the index of its newest cycle, so older cycles of the same key are
// passed over. The result points into cycles_, or is null if there is no such key.
const Cycle* NtpFile::newest(uint32_t id, uint32_t number) const {
  for (const auto& k : keys_) {
    if (k[1] == id && k[2] == number) {
      for (const Cycle& c : cycles_) {
        if (c.index == k[0] && c.key_id == id && c.key_number == number) return &c;
      }
    }
  }
  return nullptr;
}

NtupleInfo NtpFile::ntuple(uint32_t id) const {
  // Number 0 is the ntuple's header; numbers from 1 up are its full buffers.
  const Cycle* header = newest(id, 0);
  if (!header) throw std::runtime_error("no header key for ntuple " + std::to_string(id));
  const std::vector<uint32_t> o = object(*header);
  const std::vector<Bank> banks = banks_of(o);
  const Bank& hidn = find_bank(banks, kHidn);
  NtupleInfo info;
  info.id = id;
  info.header_cycle = header->cycle;
  const uint32_t* d = hidn.data - 1;  // 1-based data words
  if ((d[1] & 8) == 0) throw std::runtime_error("HIDN is not an ntuple");
  info.columns = d[2];
  info.entries = d[3];
  info.buffers = d[6];
  // Title and tags are found through positions stored in the bank: d[9] is where the title starts
  // and d[8] its length in words, and d[10] is where the tags start, two words or eight characters
  // each.
  info.title = hollerith(&d[d[9]], d[8]);
  for (uint32_t c = 0; c < info.columns; ++c) info.tags.push_back(hollerith(&d[d[10] + 2 * c], 2));
  for (const Bank& b : banks) {
    // Without an HLIM bank the ranges stay empty.
    if (b.name == kHlim) info.ranges.assign(b.data, b.data + b.data_length);
  }
  return info;
}

// Calls back with a running index from 0 and a pointer to the row's words, which is valid during
// the call. Full buffers come first, then the rows still held in the header's own HCON bank.
void NtpFile::for_each_row(
    uint32_t id, const std::function<void(uint64_t, const uint32_t*)>& row) const {
  const NtupleInfo info = ntuple(id);
  const std::vector<uint32_t> header = object(*newest(id, 0));
  const std::vector<Bank> header_banks = banks_of(header);
  const Bank& last = find_bank(header_banks, kHcon);
  const uint32_t per_buffer = last.data_length / info.columns;
  uint64_t index = 0;
  for (uint32_t b = 1; b <= info.buffers; ++b) {
    const Cycle* c = newest(id, b);
    if (!c) throw std::runtime_error("buffer key missing");
    if (c->flags != 8) throw std::runtime_error("buffer key not hidden");
    const std::vector<uint32_t> o = object(*c);
    const std::vector<Bank> banks = banks_of(o);
    const Bank& hcon = find_bank(banks, kHcon);
    for (uint32_t i = 0; i < per_buffer; ++i) row(index++, hcon.data + i * info.columns);
  }
  // The first test keeps the unsigned subtraction from wrapping. With 170 rows per buffer, 2
  // buffers and 345 entries, index is 340 and 5 rows remain in the header; a remainder of exactly
  // 170 is accepted too.
  if (info.entries < index || info.entries - index > per_buffer) {
    throw std::runtime_error("entry count disagrees with the buffers");
  }
  for (uint32_t i = 0; index < info.entries; ++i) row(index++, last.data + i * info.columns);
}

std::vector<std::string> NtpFile::structure_problems() const {
  std::vector<std::string> problems;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) problems.push_back(what);
  };
  const uint32_t last = record_count();
  const uint32_t lb = dir(25), lf = dir(28), lc = dir(29), le = dir(30);
  expect(dir(13) == last - 1, "records used (word 13) is not the last record - 1");
  expect(dir(22) == lc - lf - 1, "NFREE (word 22) is not LC - LF - 1");
  expect(dir(31) * 3 == lf - dir(27), "key count disagrees with LK..LF");
  const uint32_t cycle_words = format_version() == 1 ? 7 : 4;
  expect((le + 1 - lc) % cycle_words == 0, "cycle block is not whole entries");
  // Bitmap: exactly records 2..last are in use.
  for (uint32_t r = 1; r <= dir(lb) * 32; ++r) {
    // Records 1 to 32 sit in the first bitmap word, lowest bit first; record 33 is bit 0 of the
    // second.
    const bool set = dir(lb + 2 + (r + 31) / 32) >> ((r - 1) % 32) & 1;
    if (set != (r >= 2 && r <= last)) {
      problems.push_back("bitmap bit of record " + std::to_string(r) + " is wrong");
      // One wrong bit is enough, or a shifted bitmap would flood the report.
      break;
    }
  }
  // Every cycle entry in [LC, LE] belongs to exactly one key chain.
  std::set<uint32_t> chained;
  // Entries reached through the keys are counted without duplicates and compared with the room
  // between LC and LE, so an orphaned entry shows up as a difference.
  for (const Cycle& c : cycles_) chained.insert(c.index);
  expect(chained.size() == (le + 1 - lc) / cycle_words, "cycle entries outside any key chain");
  // Objects tile the data records: sorted by position, each starts where
  // the previous ended, continuing over the next records that are not
  // directory records, and the last data record is the file's last one
  // unless a directory record follows it.
  const std::set<uint32_t> dir_records(dir_records_.begin(), dir_records_.end());
  std::vector<Cycle> sorted = cycles_;
  std::sort(sorted.begin(), sorted.end(), [](const Cycle& a, const Cycle& b) {
    return std::pair(a.first_record, a.first_word) < std::pair(b.first_record, b.first_word);
  });
  // A next_word of 1025 means the record is full, and record 0 that nothing has been placed yet.
  uint32_t record = 0, next_word = 1025;  // cursor: after the end of the previous object
  bool ended_in_continuation = false;
  uint64_t words = 0, skipped = 0;
  auto next_data_record = [&](uint32_t r) {
    do ++r;
    while (dir_records.count(r));
    return r;
  };
  // Moves the cursor over an object of `length` words starting at it.
  auto advance = [&](uint32_t length) {
    if (record == 0 || next_word == 1025) {
      record = next_data_record(record == 0 ? 1 : record);
      next_word = 1;
    }
    const uint32_t first_record = record;
    uint32_t left = length;
    // The strict comparison keeps an object that exactly fills its record in place: 24 words from
    // word 1001 leave next_word at 1025, while 30 words go on into the next data record and leave
    // it at 7.
    while (left > 1025 - next_word) {
      left -= 1025 - next_word;
      record = next_data_record(record);
      next_word = 1;
    }
    next_word += left;
    ended_in_continuation = record != first_record;
  };
  for (const Cycle& c : sorted) {
    words += c.length;
    const bool fresh = record == 0 || next_word == 1025;
    auto starts_at_cursor = [&] {
      const uint32_t r = fresh ? next_data_record(record == 0 ? 1 : record) : record;
      return c.first_record == r && c.first_word == (fresh ? 1 : next_word);
    };
    if (!starts_at_cursor()) {
      // A first header deleted by HROUT in a directory beyond 65,536 words
      // keeps its place in the data but has no cycle entry.
      const auto saved = std::tuple(record, next_word, ended_in_continuation);
      bool found = false;
      for (uint32_t gap : {60u, 64u}) {
        // Each trial starts from the saved cursor, because advance() has already moved it for the
        // previous gap.
        std::tie(record, next_word, ended_in_continuation) = saved;
        advance(gap);
        const bool fresh_after = record == 0 || next_word == 1025;
        const uint32_t r = fresh_after ? next_data_record(record) : record;
        if (c.first_record == r && c.first_word == (fresh_after ? 1 : next_word)) {
          // Remembered for the words-used total at the end, which still counts such objects.
          skipped += gap;
          found = true;
          break;
        }
      }
      if (!found) {
        problems.push_back("object of key (" + std::to_string(c.key_id) + "," +
                           std::to_string(c.key_number) + ") cycle " + std::to_string(c.cycle) +
                           " does not start where the previous object ended");
        // Without a known position the checks that follow would report nothing but consequences of
        // this one.
        return problems;
      }
    }
    const uint32_t space = 1025 - c.first_word;
    // The two conditions must agree: a continuation record is named exactly when the object is
    // longer than the space from its first word to the end of the record.
    expect((c.length <= space) == (c.continuation == 0),
           "continuation record set although the object fits, or missing");
    if (c.continuation != 0) {
      expect(c.continuation == next_data_record(c.first_record),
             "continuation record is not the next data record");
    }
    advance(c.length);
  }
  // Words 18..20 describe where the next object would go.
  if (!sorted.empty()) {
    // An object that ends flush with a continuation record leaves 0, 0, 1 here; otherwise the
    // words repeat the cursor, even when next_word is 1025.
    if (next_word == 1025 && ended_in_continuation) {
      expect(dir(18) == 0 && dir(19) == 0 && dir(20) == 1,
             "words 18..20 after an object ending a continuation record");
    } else {
      expect(dir(18) == record && dir(19) == record && dir(20) == next_word,
             "words 18..20 do not point after the last object");
    }
    expect(record <= last, "data beyond the end of the file");
    uint32_t after = record + 1;
    while (dir_records.count(after)) ++after;
    expect(after == last + 1, "records beyond the last object that are not directory records");
  }
  // Words used: directory records plus every object ever written; deleted
  // first headers (60 and 64 words) still count.
  const uint64_t used = uint64_t{dir(15)} * 1000000 + dir(14);
  const uint64_t counted = uint64_t{1024} * dir_records_.size() + words;
  expect(used == counted + skipped, "words used (14, 15) disagree with the objects");
  return problems;
}

}  // namespace bdt::hbook::test
