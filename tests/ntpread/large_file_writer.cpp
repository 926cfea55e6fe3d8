/*
 * Packs rows into a file of 1024-word big-endian records, with one row buffer per ntuple in
 * memory. fill() stores a row and sends a full buffer through buffer_object() to write_object(),
 * which notes its place in written_ and passes the words to put() and flush_record(). close() adds
 * a header object per ntuple, builds the directory from written_ and writes it into the space the
 * constructor left at the front. Call it once, after the last fill(): the destructor only closes
 * the stream and writes no directory.
 */
#include "tests/ntpread/large_file_writer.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace bdt::ntp::test {
namespace {

constexpr uint32_t quota = 100000;
// One bit per record, rounded up: 99999 / 32 + 1 = 3125 words.
constexpr uint32_t bitmap_words = (quota - 1) / 32 + 1;
constexpr uint32_t cycle_words = 7;
constexpr uint32_t dummy_address = 900000;  // store addresses are not read

// The first character lands in the highest byte, and blanks stand in past the end, so short
// strings need no padding: "//RWN" at 4 gives 0x4E202020.
uint32_t holl(const std::string& s, size_t at) {
  uint32_t w = 0;
  for (size_t i = 0; i < 4; ++i) w = w << 8 | uint8_t(at + i < s.size() ? s[at + i] : ' ');
  return w;
}

void put_be(std::FILE* f, uint32_t w) {
  const unsigned char b[4] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
  std::fwrite(b, 1, 4, f);
}

// Appends 10 words plus the links and the data; buffer_object() relies on that 10 for its length
// word.
void bank(std::vector<uint32_t>& o, uint32_t descriptor, std::span<const uint32_t> links,
          uint32_t number, const char* id, uint32_t ns, std::span<const uint32_t> data) {
  o.push_back(descriptor << 16 | (uint32_t(links.size()) + 12));
  o.insert(o.end(), links.begin(), links.end());
  o.insert(o.end(), {0u, dummy_address, dummy_address, number, holl(id, 0),
                     uint32_t(links.size()), ns, uint32_t(data.size()), 0u});
  o.insert(o.end(), data.begin(), data.end());
}

}  // namespace

LargeFileWriter::LargeFileWriter(const std::string& path, std::vector<NtupleSpec> specs,
                                 uint64_t max_buffers) {
  out_ = std::fopen(path.c_str(), "wb");
  if (out_ == nullptr) throw std::runtime_error("cannot create " + path);
  // Static because the stream uses it until fclose().
  static char io_buffer[1 << 20];
  std::setvbuf(out_, io_buffer, _IOFBF, sizeof io_buffer);
  for (auto& s : specs) {
    Ntuple nt;
    nt.spec = std::move(s);
    nt.ndim = uint32_t(nt.spec.tags.size());
    // Rounded down to whole rows, so no row is split between buffers: 12 columns give 1024 / 12 *
    // 12 = 1020 words. The division needs at least one tag.
    nt.nwp = std::max<uint32_t>(1024, 10 * nt.ndim) / nt.ndim * nt.ndim;
    nt.buffer.assign(nt.nwp, 0);
    nt.min.assign(nt.ndim, 1e31f);
    nt.max.assign(nt.ndim, -1e31f);
    ntuples_.push_back(std::move(nt));
  }
  const uint64_t keys = max_buffers + ntuples_.size();
  // Smallest directory that holds the fixed words, the bitmap, and 3 key words and 7 cycle words
  // per object. For 100 keys the sum is 4198 + nrd, which exceeds 4096 at nrd = 4 but fits 5120 at
  // nrd = 5.
  uint64_t nrd = 1;
  while (39 + nrd + 3 + bitmap_words + 3 * keys + cycle_words * keys + 31 > 1024 * nrd) ++nrd;
  directory_records_ = nrd;
  record_ = nrd + 2;
  std::fseek(out_, long((record_ - 1) * 4096), SEEK_SET);
}

LargeFileWriter::~LargeFileWriter() {
  if (out_ != nullptr) std::fclose(out_);
}

void LargeFileWriter::fill(size_t index, std::span<const float> row) {
  Ntuple& nt = ntuples_[index];
  // ifirst counts from 1. The flush waits for the next row, so the last buffer, even a full one,
  // stays in memory and goes out inside the header object.
  if (nt.ifirst + nt.ndim - 1 > nt.nwp) {
    ++nt.buffers;
    write_object(nt.spec.id, int32_t(nt.buffers), 8, buffer_object(nt));
    nt.ifirst = 1;
  }
  ++nt.entries;
  for (uint32_t c = 0; c < nt.ndim; ++c) {
    nt.min[c] = std::min(nt.min[c], row[c]);
    nt.max[c] = std::max(nt.max[c], row[c]);
    nt.buffer[nt.ifirst - 1 + c] = std::bit_cast<uint32_t>(row[c]);
  }
  nt.ifirst += nt.ndim;
}

std::vector<uint32_t> LargeFileWriter::buffer_object(const Ntuple& nt) const {
  std::vector<uint32_t> o = {2, 10 + nt.nwp, dummy_address, dummy_address, dummy_address};
  bank(o, 3, {}, 1, "HCON", 0, nt.buffer);
  return o;
}

std::vector<uint32_t> LargeFileWriter::header_object(const Ntuple& nt) const {
  const uint32_t title_words = uint32_t(nt.spec.title.size() + 3) / 4;
  // Positions count from 1: 11 words here and 20 of directory name put the first tag at 32, and
  // the title follows two words per tag.
  std::vector<uint32_t> hidn = {8, nt.ndim, uint32_t(nt.entries), nt.nwp, uint32_t(nt.spec.id),
                                uint32_t(nt.buffers), nt.ifirst, title_words,
                                32 + 2 * nt.ndim, 32, 5};
  for (size_t i = 0; i < 80; i += 4) hidn.push_back(holl("//RWN", i));
  for (const auto& tag : nt.spec.tags) {
    hidn.push_back(holl(tag, 0));
    hidn.push_back(holl(tag, 4));
  }
  for (uint32_t i = 0; i < title_words; ++i) hidn.push_back(holl(nt.spec.title, 4 * i));
  std::vector<uint32_t> limits;
  for (uint32_t c = 0; c < nt.ndim; ++c) {
    limits.push_back(std::bit_cast<uint32_t>(nt.min[c]));
    limits.push_back(std::bit_cast<uint32_t>(nt.max[c]));
  }
  std::vector<uint32_t> o = {2, 0, dummy_address, dummy_address, dummy_address};
  bank(o, 3, {}, 2, "HLIM", 0, limits);
  bank(o, 3, {}, 1, "HCON", 0, nt.buffer);
  const uint32_t links[3] = {dummy_address, dummy_address, dummy_address};
  bank(o, 0x05A5, links, uint32_t(nt.spec.id), "HIDN", 2, hidn);
  o[1] = uint32_t(o.size() - 5);
  return o;
}

void LargeFileWriter::write_object(int32_t id, int32_t number, uint32_t flags,
                                   const std::vector<uint32_t>& words) {
  // The place is taken before put() moves record_ and position_. A continuation of 0 means the
  // object fits: with 1000 words used, 1035 more do not fit in the 24 left and run on into record_
  // + 1.
  Written w{id, number, record_, position_ + 1u, 0, words.size(), flags};
  if (words.size() > 1024 - position_) w.continuation = record_ + 1;
  for (uint32_t word : words) put(word);
  written_.push_back(w);
}

void LargeFileWriter::put(uint32_t word) {
  record_words_[position_++] = word;
  if (position_ == 1024) flush_record();
}

void LargeFileWriter::flush_record() {
  for (uint32_t w : record_words_) put_be(out_, w);
  ++record_;
  position_ = 0;
}

void LargeFileWriter::close() {
  for (const Ntuple& nt : ntuples_) write_object(nt.spec.id, 0, 0, header_object(nt));
  // Pads the file to a whole record, after which record_ is the first unused one.
  if (position_ > 0) flush_record();
  const uint64_t last_record = record_ - 1;
  const uint64_t nrd = directory_records_, le = 1024 * nrd;
  const uint64_t lb = 38 + nrd + 1, lk = lb + 3 + bitmap_words;
  // Keys grow up from lk and cycles down from le. With nrd = 5 and 100 objects, lk = 3172, lf =
  // 3472 and lc = 4421, leaving 948 words free.
  const uint64_t lf = lk + 3 * written_.size(), lc = le + 1 - cycle_words * written_.size();
  if (lf >= lc || last_record >= quota) throw std::runtime_error("directory or quota too small");
  std::vector<uint32_t> d(le, 0);
  auto at = [&](uint64_t w) -> uint32_t& { return d[w - 1]; };
  const uint32_t name[4] = {0x0000E5D2, 0x2D, 0x2D, 0x2D};
  for (int i = 0; i < 4; ++i) at(1 + i) = name[i];
  at(7) = at(8) = 0x20202020;
  at(9) = 0x803;
  at(12) = quota;
  at(13) = uint32_t(last_record - 1);
  at(16) = 1;
  at(22) = uint32_t(lc - lf - 1);
  at(24) = 38;
  at(25) = uint32_t(lb);
  at(26) = at(27) = uint32_t(lk);
  at(28) = uint32_t(lf);
  at(29) = uint32_t(lc);
  at(30) = uint32_t(le);
  at(31) = uint32_t(written_.size());
  at(32) = 2;
  at(33) = 0x12;
  at(38) = uint32_t(nrd);
  for (uint64_t j = 1; j <= nrd; ++j) at(38 + j) = uint32_t(j + 1);
  at(lb) = bitmap_words;
  at(lb + 1) = 1024;
  // The bitmap starts at lb + 3: record 32 is bit 31 of its first word, record 33 bit 0 of the
  // second.
  for (uint64_t r = 2; r <= last_record; ++r) at(lb + 2 + (r + 31) / 32) |= 1u << ((r - 1) % 32);
  for (size_t i = 0; i < written_.size(); ++i) {
    const Written& w = written_[i];
    const uint64_t k = lk + 3 * i, c = le + 1 - cycle_words * (i + 1);
    at(k) = uint32_t(c);
    at(k + 1) = uint32_t(w.id);
    at(k + 2) = uint32_t(w.number);
    // first_word is at most 1024, so it stays clear of the 1 at bit 20.
    const uint32_t cycle[7] = {0, w.flags, uint32_t(w.first_record),
                               uint32_t(w.first_word) | 1u << 20, uint32_t(w.length),
                               uint32_t(w.continuation), uint32_t(w.id)};
    for (int j = 0; j < 7; ++j) at(c + j) = cycle[j];
  }
  std::fseek(out_, 0, SEEK_SET);
  for (int i = 0; i < 1024; ++i) put_be(out_, 0);  // lock record
  for (uint32_t w : d) put_be(out_, w);
  // fclose() writes out what is still buffered, so its result counts as well.
  if (std::fclose(out_) != 0) throw std::runtime_error("write failed");
  out_ = nullptr;
}

}  // namespace bdt::ntp::test
