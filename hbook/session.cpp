#include "hbook/session.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "hbook/bulk_words.h"
#include "hbook/clock.h"
#include "hbook/diagnostics.h"

namespace bdt::hbook {

namespace {

// The one store size the store addresses in the objects are measured for.
constexpr int32_t kStoreWords = 1000000;
constexpr int32_t kRecordLength = static_cast<int32_t>(format::kRecordWords);

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

void Session::hlimit(int32_t words) {
  if (phase_ != Phase::kNoStore && phase_ != Phase::kStore) {
    report_misuse("HLIMIT", "called again while a file is open; ignored");
    return;
  }
  if (words != kStoreWords) {
    report_misuse("HLIMIT", "the layer supports a store of exactly 1000000 words, not " +
                                std::to_string(words) + "; ignored");
    return;
  }
  reset_diagnostics();
  phase_ = Phase::kStore;
  current_dir_ = Dir::kPawc;
}

void Session::hcdir(std::string_view path, std::string_view option) {
  if (!option.empty()) {
    report_misuse("HCDIR", "option " + quoted(option) + " is not supported (only \" \"); ignored");
    return;
  }
  const std::string p = upper(path);
  if (p == "//PAWC") {
    current_dir_ = Dir::kPawc;
  } else if (p == "//RWN" && file_) {
    // HBOOK saves the file here; only the final save leaves a trace.
    current_dir_ = Dir::kRwn;
  } else {
    report_misuse("HCDIR", "no directory " + quoted(path) + "; ignored");
  }
}

int32_t Session::hropen(std::string_view top, std::string_view file, std::string_view option,
                        int32_t record_length, int32_t quota_request) {
  constexpr int32_t kRejected = 1;
  if (phase_ == Phase::kNoStore) {
    report_misuse("HROPEN", "called before HLIMIT; ignored");
    return kRejected;
  }
  if (file_) {
    report_misuse("HROPEN", "a file is already open (the layer writes one file at a time); ignored");
    return kRejected;
  }
  if (top != "RWN") {
    report_misuse("HROPEN", "top directory must be \"RWN\", not " + quoted(top) + "; ignored");
    return kRejected;
  }
  if (record_length != kRecordLength) {
    report_misuse("HROPEN", "record length must be 1024 words, not " +
                                std::to_string(record_length) + "; ignored");
    return kRejected;
  }
  if (file.empty()) {
    report_misuse("HROPEN", "empty file name; ignored");
    return kRejected;
  }
  bool new_file = false, quota = false, extended = false;
  for (char c : upper(option)) {
    if (c == 'N') new_file = true;
    else if (c == 'Q') quota = true;
    else if (c == 'E') extended = true;
    else if (c != ' ') {
      report_misuse("HROPEN", "option " + quoted(option) +
                                  " is not supported (only N, NQ, NQE); ignored");
      return kRejected;
    }
  }
  if (!new_file || (extended && !quota)) {
    report_misuse("HROPEN", "option " + quoted(option) +
                                " is not supported (only N, NQ, NQE: new files); ignored");
    return kRejected;
  }
  const Layout layout = quota ? quota_layout(quota_request, extended) : default_layout();
  file_ = std::make_unique<RzFile>(std::string(file), layout, current_date_word());
  phase_ = Phase::kBooking;
  current_dir_ = Dir::kRwn;  // HROPEN makes the new top directory current
  booked_ = 0;
  ntuples_ = {};
  return file_->file_usable() ? 0 : 1;
}

void Session::hbookn(int32_t id, std::string_view title, int32_t columns, std::string_view dir,
                     int32_t buffer_words, const char* tags, size_t tag_length) {
  if (phase_ != Phase::kBooking) {
    report_misuse("HBOOKN", phase_ == Phase::kFilling || phase_ == Phase::kWritten
                                ? "both ntuples are booked already; ignored"
                                : "no file is open (HROPEN first); ignored");
    return;
  }
  const NtupleShape& shape = kNtupleShapes[booked_];
  const std::string which = "ID " + std::to_string(id) + ": ";
  if (booked_ == 1 && id == kNtupleShapes[0].id) {
    report_misuse("HBOOKN", which + "already booked; ignored");
    return;
  }
  if (id != shape.id) {
    report_misuse("HBOOKN", which + "the layer books ntuple 10, then 12 (expected ID " +
                                std::to_string(shape.id) + "); ignored");
    return;
  }
  if (columns != static_cast<int32_t>(shape.columns)) {
    report_misuse("HBOOKN", which + "must have " + std::to_string(shape.columns) +
                                " columns, not " + std::to_string(columns) + "; ignored");
    return;
  }
  if (dir != "RWN" && dir != "//RWN") {
    report_misuse("HBOOKN", which + "directory must be \"RWN\", not " + quoted(dir) + "; ignored");
    return;
  }
  if (buffer_words != kRecordLength) {
    report_misuse("HBOOKN", which + "buffer size must be 1024 words, not " +
                                std::to_string(buffer_words) + "; ignored");
    return;
  }
  // The store addresses are those of a 5-word (17..20 character) title.
  if (title.size() < 17 || title.size() > 4 * kTitleWords) {
    report_misuse("HBOOKN", which + "title must have 17 to 20 characters; ignored");
    return;
  }
  if (tag_length == 0) {
    report_misuse("HBOOKN", which + "empty tags; ignored");
    return;
  }
  ntuples_[static_cast<size_t>(booked_)].emplace(shape, title, tags, tag_length);
  if (++booked_ == 2) phase_ = Phase::kFilling;
}

void Session::hfn_rejected(int32_t id) {
  switch (phase_) {
    case Phase::kFilling:
      report_misuse("HFN", "no ntuple with ID " + std::to_string(id) + "; row ignored");
      break;
    case Phase::kWritten:
      report_misuse("HFN", "called after HROUT; row ignored");
      break;
    case Phase::kBooking:
      report_misuse("HFN", "called before both ntuples are booked; row ignored");
      break;
    default:
      report_misuse("HFN", "no file is open; row ignored");
      break;
  }
}

void Session::flush(int slot) {
  Ntuple& nt = ntuple(slot);
  nt.count_flush();
  write_object(ObjectKind::kBuffer, slot, nt.buffers_flushed(), format::kHiddenKeyFlag);
  // The header goes out once the ntuple has a buffer on disk, so that a
  // reader finds it; HROUT adds the final cycle.
  if (nt.buffers_flushed() == 1) write_object(ObjectKind::kFirstHeader, slot, 0, 0);
  nt.restart_buffer();
}

uint32_t Session::write_object(ObjectKind kind, int slot, uint32_t number, uint32_t flags) {
  while (!file_->has_room_for(kind, slot)) {
    if (!move_to_larger_layout()) return 0;
  }
  return file_->write(kind, slot, number, ntuple(slot).payload(),
                      current_date_word() | flags);
}

// The run no longer fits the layout's quota. The real library would lose
// rows from here on and leave a file its own reader cannot open; instead
// the file is rebuilt in a larger, extended layout: every object written
// so far is replayed, in order and with its original date, into a new file
// (its data read back from the old one, its store addresses recomputed for
// the new layout), which then replaces the old file and takes the rest of
// the run. The result is the file the library writes when opened with "QE".
bool Session::move_to_larger_layout() {
  const Layout& old_layout = file_->layout();
  const Layout next = outgrown_layout(old_layout);
  const std::string path = file_->path();
  if (next.extended() == old_layout.extended() && next.quota <= old_layout.quota) {
    report_file_failure(path, "the run needs more than " +
                                  std::to_string(old_layout.highest_record) +
                                  " records, the most a file can have; rows are lost");
    return false;
  }
  file_->write_out_data();
  const std::string fresh_path = path + ".relayout";
  std::unique_ptr<RzFile> fresh =
      file_->file_usable()
          ? std::make_unique<RzFile>(fresh_path, next, file_->creation_date())
          : std::make_unique<RzFile>(RecordFile::NoFile{}, path, next, file_->creation_date());
  // The bulk (HCON) is carried over in disk order; the few words of HIDN
  // and HLIM are converted, as objects are built from host-order words.
  std::vector<uint32_t> words;
  std::array<uint32_t, kMaxHidnWords> hidn;
  std::array<uint32_t, 2 * kMaxColumns> hlim;
  for (const LoggedObject& o : file_->log()) {
    const NtupleShape& shape = kNtupleShapes[o.slot];
    words.resize(o.place.length);
    file_->read_object(o.place, words.data());
    NtuplePayload payload = payload_in_object(o.kind, shape, words.data());
    if (payload.hidn) {
      copy_swapping_bytes(payload.hidn, hidn.data(), shape.hidn_words);
      payload.hidn = hidn.data();
    }
    if (payload.hlim) {
      copy_swapping_bytes(payload.hlim, hlim.data(), 2 * shape.columns);
      payload.hlim = hlim.data();
    }
    payload.hcon_in_disk_order = true;
    fresh->write(o.kind, o.slot, o.number, payload, o.date_and_flags);
  }
  // Rename first, then close the old file: its pages are freed when its
  // last reference goes, which is then the close.
  if (fresh->file_usable()) {
    if (std::rename(fresh_path.c_str(), path.c_str()) != 0) {
      report_file_failure(path, "cannot replace it with its extended copy", errno);
    } else {
      fresh->renamed_to(path);
    }
  }
  file_->abandon();
  file_ = std::move(fresh);
  return true;
}

int32_t Session::hrout(int32_t id, std::string_view option) {
  if (phase_ != Phase::kFilling) {
    report_misuse("HROUT", phase_ == Phase::kWritten ? "called again; ignored"
                                                     : "both ntuples must be booked first; ignored");
    return 0;
  }
  if (id != 0 || !option.empty()) {
    report_misuse("HROUT", "only ID 0 with option \" \" is supported; ignored");
    return 0;
  }
  if (current_dir_ != Dir::kRwn) {
    report_misuse("HROUT", "current directory is //PAWC, not the file (HCDIR('//RWN') first); ignored");
    return 0;
  }
  uint32_t cycle = 0;
  for (int slot = 0; slot < 2; ++slot) cycle = write_object(ObjectKind::kFullHeader, slot, 0, 0);
  phase_ = Phase::kWritten;
  return static_cast<int32_t>(cycle);
}

void Session::hrend(std::string_view top) {
  if (!file_) {
    report_misuse("HREND", "no file is open; ignored");
    return;
  }
  if (top != "RWN") {
    report_misuse("HREND", "no file open under " + quoted(top) + "; ignored");
    return;
  }
  if (phase_ != Phase::kWritten) {
    report_misuse("HREND", "called before HROUT: the ntuples are not saved in the file");
  }
  file_->close(current_date_word());
  file_.reset();
  ntuples_ = {};
  booked_ = 0;
  phase_ = Phase::kStore;
  current_dir_ = Dir::kPawc;
}

}  // namespace bdt::hbook
