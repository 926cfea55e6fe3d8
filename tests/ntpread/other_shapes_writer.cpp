/*
 * Builds the whole file in memory as a vector of records and writes it out in close(). fill()
 * collects rows per ntuple and passes full buffers to write_object(), which reserves records,
 * copies the words in and enters the object in directory_. The directory grows during writing and
 * takes its extra records from next_free_record_, the same counter as the data, so the two can
 * interleave. close() adds the headers, finishes the directory and converts the records to disk
 * order in place, so it is called once, after the last fill().
 */
#include "tests/ntpread/other_shapes_writer.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <stdexcept>

#include "format/big_endian.h"

namespace bdt::ntp::test {
namespace {

using namespace format;

constexpr uint32_t kDummyAddress = 900000;
constexpr uint32_t kDummyDate = 0;

uint32_t hollerith_at(const std::string& s, size_t at) {
  uint32_t w = 0;
  for (size_t i = 0; i < 4; ++i) {
    w = w << 8 | static_cast<uint8_t>(at + i < s.size() ? s[at + i] : ' ');
  }
  return w;
}

// One bank image: word 0, links, next/up/origin, IDs, NL NS ND, status, data.
void put_bank(std::vector<uint32_t>& o, uint32_t descriptor, uint32_t links, uint32_t numeric_id,
              uint32_t name, uint32_t structural_links, std::span<const uint32_t> data) {
  // The upper part holds the descriptor, the lower part the link count plus its bias.
  o.push_back(descriptor << kDescriptorShift | (links + kBankLinkCountBias));
  o.insert(o.end(), links, kDummyAddress);
  o.insert(o.end(), {0u, kDummyAddress, kDummyAddress, numeric_id, name, links, structural_links,
                     static_cast<uint32_t>(data.size()), 0u});
  o.insert(o.end(), data.begin(), data.end());
}

// Object header with a one-range memory table; bank material follows.
std::vector<uint32_t> object_start() {
  // The second word is a placeholder until set_material() fills it in.
  return {kOneRangeTable, 0, kDummyAddress, kDummyAddress, kDummyAddress};
}
// Call after the last put_bank(), since the length comes from the size of the object so far.
// kOneRangeTable is both the value of the first word and a word count, hence the subtraction.
void set_material(std::vector<uint32_t>& o) {
  o[1] = static_cast<uint32_t>(o.size() - kObjectHeaderWords - kOneRangeTable);
}

}  // namespace

// directory_ and next_free_record_ are computed from layout_, so layout_ has to be initialised
// before them.
OtherShapesWriter::OtherShapesWriter(std::string path, std::vector<NtupleSpec> specs)
    : path_(std::move(path)),
      layout_(hbook::quota_layout(100000, true)),
      directory_(layout_, kDummyDate),
      next_free_record_(layout_.first_data_record()) {
  for (NtupleSpec& s : specs) {
    Ntuple nt;
    nt.spec = std::move(s);
    nt.columns = static_cast<uint32_t>(nt.spec.tags.size());
    nt.buffer_words = buffer_words(nt.columns);
    nt.buffer.assign(nt.buffer_words, 0);
    // Starting values beyond ordinary data, so the first row replaces both; an ntuple with no rows
    // keeps them in its header.
    nt.min.assign(nt.columns, 1e31f);
    nt.max.assign(nt.columns, -1e31f);
    ntuples_.push_back(std::move(nt));
  }
}

void OtherShapesWriter::fill(size_t index, std::span<const float> row) {
  Ntuple& nt = ntuples_[index];
  // next_word counts from 1. With 4 columns and 1024 words, a row at 1021 still fits (1021 + 3 =
  // 1024), while 1025 flushes first.
  if (nt.next_word + nt.columns - 1 > nt.buffer_words) {
    // Counted before the write, which keeps buffer numbers apart from the 0 that close() gives
    // headers.
    ++nt.buffers;
    write_object(nt.spec.id, nt.buffers, kHiddenKeyFlag, buffer_object(nt));
    nt.next_word = 1;
  }
  ++nt.entries;
  for (uint32_t c = 0; c < nt.columns; ++c) {
    nt.min[c] = std::min(nt.min[c], row[c]);
    nt.max[c] = std::max(nt.max[c], row[c]);
    nt.buffer[nt.next_word - 1 + c] = std::bit_cast<uint32_t>(row[c]);
  }
  nt.next_word += nt.columns;
}

std::vector<uint32_t> OtherShapesWriter::buffer_object(const Ntuple& nt) const {
  std::vector<uint32_t> o = object_start();
  put_bank(o, kAllFloats, 0, kHconNumericId, kHcon, 0, nt.buffer);
  set_material(o);
  return o;
}

std::vector<uint32_t> OtherShapesWriter::header_object(const Ntuple& nt) const {
  const uint32_t title_words = static_cast<uint32_t>(nt.spec.title.size() + 3) / 4;
  // Words not set below stay 0. The pushes that follow must keep the order directory name, tags,
  // title, because the two position words describe it.
  std::vector<uint32_t> hidn(kHidnFixedWords);
  auto d = [&](uint32_t word) -> uint32_t& { return hidn[word - 1]; };
  d(kHidnStatus) = kNtupleStatusBit;
  d(kHidnColumns) = nt.columns;
  d(kHidnEntries) = static_cast<uint32_t>(nt.entries);
  d(kHidnBufferWords) = nt.buffer_words;
  d(kHidnBufferKeyId) = static_cast<uint32_t>(nt.spec.id);
  d(kHidnBuffersOnDisk) = static_cast<uint32_t>(nt.buffers);
  d(kHidnNextWord) = nt.next_word;
  d(kHidnTitleWords) = title_words;
  d(kHidnTitleFirst) = kHidnFirstTag + kTagWords * nt.columns;
  d(kHidnTagsFirst) = kHidnFirstTag;
  d(kHidnDirNameLength) = 5;
  for (uint32_t i = 0; i < kHidnDirNameWords; ++i) hidn.push_back(hollerith_at("//RWN", 4 * i));
  for (const std::string& tag : nt.spec.tags) {
    for (uint32_t i = 0; i < kTagWords; ++i) hidn.push_back(hollerith_at(tag, 4 * i));
  }
  for (uint32_t i = 0; i < title_words; ++i) hidn.push_back(hollerith_at(nt.spec.title, 4 * i));
  std::vector<uint32_t> ranges;
  for (uint32_t c = 0; c < nt.columns; ++c) {
    ranges.push_back(std::bit_cast<uint32_t>(nt.min[c]));
    ranges.push_back(std::bit_cast<uint32_t>(nt.max[c]));
  }
  std::vector<uint32_t> o = object_start();
  put_bank(o, kAllFloats, 0, kHlimNumericId, kHlim, 0, ranges);
  // These are the rows not yet flushed; kHidnNextWord marks where they end, and anything after
  // that may be left from an earlier buffer.
  put_bank(o, kAllFloats, 0, kHconNumericId, kHcon, 0, nt.buffer);
  put_bank(o, kElevenIntegersThenText, kHidnLinks, static_cast<uint32_t>(nt.spec.id), kHidn,
           kRowWiseStructuralLinks, hidn);
  set_material(o);
  return o;
}

// Numbers start at 1. A later call may resize records_ and move the records, so use the reference
// at once.
OtherShapesWriter::Record& OtherShapesWriter::record(uint32_t number) {
  if (records_.size() < number) records_.resize(number, Record{});
  return records_[number - 1];
}

// Places the object as RZ does: from the next free word of the current
// data record, or at word 1 of a new one, continuing in new records.
void OtherShapesWriter::write_object(int32_t id, uint64_t number, uint32_t flags,
                                     const std::vector<uint32_t>& words) {
  // Done before placing the object, as add_cycle() below needs room. The record taken here can
  // separate the current data record from the new ones.
  if (directory_.free_words() < layout_.extension_threshold) {
    directory_.extend(next_free_record_++);
  }
  const auto length = static_cast<uint32_t>(words.size());
  const bool fresh = current_.record == 0 || current_.next_word == kPastRecordEnd;
  const uint32_t space = fresh ? 0 : kPastRecordEnd - current_.next_word;
  // Rounds the overflow up to whole records. With 1024-word records, 1035 words and 24 free leave
  // 1011, so one new record; the test also keeps the unsigned subtraction from wrapping.
  const uint32_t new_records =
      length <= space ? 0 : (length - space + kRecordWords - 1) / kRecordWords;
  const uint32_t first_new = next_free_record_;
  next_free_record_ += new_records;
  directory_.add_data_records(first_new, new_records);
  hbook::ObjectPlace place;
  place.length = length;
  place.first_record = fresh ? first_new : current_.record;
  place.first_word = fresh ? 1 : current_.next_word;
  // Names the object's second record, or 0 if it has just one: the one after first_new when
  // starting fresh, otherwise first_new itself.
  place.continuation_record =
      fresh ? (new_records >= 2 ? first_new + 1 : 0) : (new_records > 0 ? first_new : 0);
  uint32_t r = place.first_record, w = place.first_word;
  for (uint32_t word : words) {
    if (w == kPastRecordEnd) {
      // The first step may jump over a directory record: from 6 to 8 if 7 was taken above. Later
      // records were reserved together, so they are consecutive.
      r = r == place.first_record ? place.continuation_record : r + 1;
      w = 1;
    }
    record(r)[w++ - 1] = word;
  }
  // If the object ends exactly at a record's end, w stays at kPastRecordEnd and the next object
  // starts a new record.
  current_ = {r, r, w};
  directory_.add_cycle(0, static_cast<uint32_t>(id), static_cast<uint32_t>(number),
                       kDummyDate | flags, place);
}

void OtherShapesWriter::close() {
  // Headers come last because they hold the final counts. They can still extend the directory, so
  // finish() and the copying of its chunks have to follow.
  for (const Ntuple& nt : ntuples_) write_object(nt.spec.id, 0, 0, header_object(nt));
  directory_.finish(kDummyDate, current_);
  record(next_free_record_ - 1);  // every record handed out exists
  for (uint32_t j = 0; j < directory_.dir_record_count(); ++j) {
    directory_.chunk(j, record(directory_.dir_record(j)).data());
  }
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  for (Record& rec : records_) {
    // Words stay in host order until here, after the directory has been copied in.
    for (uint32_t& w : rec) w = to_disk_order(w);
    out.write(reinterpret_cast<const char*>(rec.data()), sizeof rec);
  }
  // Closing first flushes the stream, so the one test below covers opening, writing and closing.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path_);
}

}  // namespace bdt::ntp::test
