#include "tools/ntpread/ntuple_file.h"

#include <algorithm>

#include "tools/ntpread/cross_checks.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/object_reader.h"
#include "tools/ntpread/record_length.h"
#include "tools/ntpread/zebra_banks.h"

namespace bdt::ntp {
namespace {

// The record length must be known before the records can be counted.
const ByteSource& checked(const std::unique_ptr<ByteSource>& source) {
  detect_record_length(*source);
  return *source;
}

}  // namespace

NtupleFile NtupleFile::open(const std::string& path, Unfinished unfinished) {
  return NtupleFile(std::make_unique<FileSource>(path), unfinished);
}

NtupleFile NtupleFile::from_memory(std::span<const std::byte> bytes, Unfinished unfinished) {
  return NtupleFile(std::make_unique<MemorySource>(bytes), unfinished);
}

NtupleFile::NtupleFile(std::unique_ptr<ByteSource> source, Unfinished unfinished)
    : source_(std::move(source)),
      store_(checked(source_), unfinished == Unfinished::salvage),
      directory_(store_, unfinished == Unfinished::salvage) {
  // A file cut short (only ever accepted for salvage) lacks the records its
  // directory accounts for, so the structure is not cross-checked; each
  // object is still checked as it is read.
  const bool cut_short = store_.cut_off() || directory_.truncated();
  if (!cut_short) check_directory(store_, directory_);
  for (const Key& key : directory_.keys()) {
    // Buffers are hidden keys; a listing shows only the headers (ID, 0).
    if (key.number != 0 || (key.newest.flags & format::kHiddenKeyFlag) != 0) continue;
    if (!cut_short) {
      ntuples_.push_back(read_header(key));
      continue;
    }
    // The final header is written last, so a cut takes it first; the
    // header of the first buffer flush, an older cycle, may still be there.
    // With no header left, the ntuple's buffers are reported headerless.
    if (auto header = newest_readable_header(key)) ntuples_.push_back(std::move(*header));
  }
  // HBOOK keeps its in-memory list ordered by ID, so that is the order the
  // real library lists a file in, whatever order the keys were created in.
  std::sort(ntuples_.begin(), ntuples_.end(),
            [](const NtupleInfo& a, const NtupleInfo& b) { return a.id < b.id; });

  completeness_ = examine_completeness(directory_, ntuples_);
  if (cut_short) {
    completeness_.cut_short = std::pair{store_.record_count(), directory_.records_in_use()};
  }
  for (const NtupleInfo& nt : ntuples_) {
    const bool unfinished_ntuple =
        std::any_of(completeness_.unfinished.begin(), completeness_.unfinished.end(),
                    [&nt](const UnfinishedNtuple& u) { return u.id == nt.id; });
    if (!unfinished_ntuple) check_ntuple(directory_, nt);
  }
  if (completeness_.whole()) return;
  if (unfinished == Unfinished::refuse) {
    throw Error(completeness_.message() + " (ntpdump --salvage recovers its complete row buffers)");
  }
  for (UnfinishedNtuple& u : completeness_.unfinished) {
    if (u.has_header) salvage(u);
  }
}

// Counts the row buffers that read back whole, from buffer 1 on, by reading
// the first row of each; the ntuple then ends with the last of them. Rows
// its header holds itself are not taken: in an unfinished file the header is
// the one of the first flush, whose buffer bank is not in it.
void NtupleFile::salvage(UnfinishedNtuple& u) {
  NtupleInfo& nt = *std::find_if(ntuples_.begin(), ntuples_.end(),
                                 [&u](const NtupleInfo& n) { return n.id == u.id; });
  NtupleInfo probe = nt;
  probe.buffers_on_disk = u.buffer_keys;
  probe.entries = u.buffer_keys * nt.rows_per_buffer;
  uint64_t complete = 0;
  for (; complete < u.buffer_keys; ++complete) {
    const uint64_t first = complete * nt.rows_per_buffer + 1;
    try {
      RowReader(*this, probe, first, first).next();
    } catch (const Error&) { break; }
  }
  nt.buffers_on_disk = complete;
  nt.entries = complete * nt.rows_per_buffer;
  u.complete_buffers = complete;
  u.salvaged_rows = nt.entries;
}

std::optional<NtupleInfo> NtupleFile::newest_readable_header(const Key& key) const {
  // Cycles chain from the newest to the oldest. A damaged chain could loop,
  // so it is followed no further than the directory has cycle entries.
  ObjectLocation at = key.newest;
  for (uint64_t step = 0; step < directory_.word_count(); ++step) {
    try {
      return read_header(key, at);
    } catch (const Error&) {
      if (at.previous == 0) return std::nullopt;
      try {
        at = directory_.cycle(at.previous, key);
      } catch (const Error&) { return std::nullopt; }
    }
  }
  return std::nullopt;
}

NtupleInfo NtupleFile::read_header(const Key& key) const { return read_header(key, key.newest); }

NtupleInfo NtupleFile::read_header(const Key& key, const ObjectLocation& at) const {
  const std::string what = "header key " + key_name(key.id, 0);
  std::vector<uint32_t> object;
  read_object(store_, directory_, at, store_.record_count() * format::kRecordWords, what, object);
  std::vector<Bank> banks;
  parse_banks(object, what, banks);
  const Bank* hidn = find_bank(banks, format::kHidn);
  if (hidn == nullptr) throw Error(what + " has no HIDN bank");
  NtupleInfo info = decode_ntuple_header(key.id, *hidn);
  info.header = at;
  // Every buffer has a key of its own.
  if (info.buffers_on_disk > directory_.keys().size()) {
    throw Error("HIDN of ntuple " + std::to_string(key.id) + ": " +
                std::to_string(info.buffers_on_disk) + " buffers, but the directory has only " +
                std::to_string(directory_.keys().size()) + " keys");
  }
  const Bank* hlim = find_bank(banks, format::kHlim);
  if (hlim != nullptr && hlim->data.size() == 2 * uint64_t{info.columns}) {
    info.column_ranges.assign(hlim->data.begin(), hlim->data.end());
  }
  if (info.rows_in_header() > 0) {
    const Bank* hcon = find_bank(banks, format::kHcon);
    if (hcon == nullptr || hcon->data.size() != info.buffer_words) {
      throw Error(what + " has no HCON bank of " + std::to_string(info.buffer_words) +
                  " words for its last " + std::to_string(info.rows_in_header()) + " rows");
    }
  }
  return info;
}

const NtupleInfo* NtupleFile::find(int32_t id) const {
  for (const NtupleInfo& n : ntuples_) {
    if (n.id == id) return &n;
  }
  return nullptr;
}

RowReader NtupleFile::rows(const NtupleInfo& ntuple, uint64_t first, uint64_t last) const {
  return RowReader(*this, ntuple, first, last);
}

}  // namespace bdt::ntp
