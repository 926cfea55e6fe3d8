#include "tools/ntpread/row_reader.h"

#include <algorithm>

#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpread/object_reader.h"

namespace bdt::ntp {
namespace {

// A buffer object is a 3-word header, a small memory table and one HCON
// image; anything much longer than its buffer is damage.
constexpr uint64_t kBufferObjectSlack = 1024;

}  // namespace

RowReader::RowReader(const NtupleFile& file, const NtupleInfo& ntuple, uint64_t first,
                     uint64_t last)
    : file_(file),
      ntuple_(ntuple),
      next_row_(std::max<uint64_t>(first, 1)),
      last_row_(std::min(last, ntuple.entries)) {}

std::span<const uint32_t> RowReader::next() {
  if (next_row_ > last_row_) return {};
  // Divide only when a new buffer is needed, not once per row.
  if (loaded_ == 0 || next_row_ - loaded_first_row_ >= ntuple_.rows_per_buffer) {
    const uint64_t buffer = (next_row_ - 1) / ntuple_.rows_per_buffer + 1;
    load_buffer(buffer);
    loaded_first_row_ = (buffer - 1) * ntuple_.rows_per_buffer + 1;
  }
  const uint64_t offset = (next_row_ - loaded_first_row_) * ntuple_.columns;
  ++next_row_;
  return buffer_.subspan(offset, ntuple_.columns);
}

// Buffers 1..NRZB are hidden keys; the one after them is the HCON bank of
// the header object.
void RowReader::load_buffer(uint64_t buffer) {
  loaded_ = 0;
  const bool on_disk = buffer <= ntuple_.buffers_on_disk;
  const auto number = static_cast<int32_t>(buffer);
  std::string what;
  const ObjectLocation* where = &ntuple_.header;
  if (on_disk) {
    what = "buffer key " + key_name(ntuple_.buffer_key_id, number) + " of ntuple " +
           std::to_string(ntuple_.id);
    const Key* key = file_.directory_.find(ntuple_.buffer_key_id, number);
    if (key == nullptr) throw Error(what + " is missing from the directory");
    where = &key->newest;
  } else {
    what = "header key " + key_name(ntuple_.id, 0);
  }
  const uint64_t max_words = on_disk ? ntuple_.buffer_words + kBufferObjectSlack
                                     : file_.store_.record_count() * format::kRecordWords;
  read_object(file_.store_, file_.directory_, *where, max_words, what, object_);
  parse_banks(object_, what, banks_);
  const Bank* hcon = find_bank(banks_, format::kHcon);
  if (hcon == nullptr || hcon->data.size() != ntuple_.buffer_words) {
    throw Error(what + " has no HCON bank of " + std::to_string(ntuple_.buffer_words) + " words");
  }
  buffer_ = hcon->data;
  loaded_ = buffer;
}

}  // namespace bdt::ntp
