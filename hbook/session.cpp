/*
 * Drives one ntuple file at a time through the fixed call order HLIMIT, HROPEN, two HBOOKN, rows,
 * HROUT, HREND, with phase_ deciding which calls are accepted. A call out of order is reported and
 * leaves the state as it was, except that HREND before HROUT still closes the file. Rows enter
 * through the inline hfn(), which calls flush() when a buffer is full; flush() and hrout() both
 * send their objects to the RzFile through write_object(). hrend() returns to the phase after
 * HLIMIT, so another file can follow without a new HLIMIT.
 */
#include "hbook/session.h"

#include "hbook/clock.h"
#include "hbook/diagnostics.h"

namespace bdt::hbook {

namespace {

// The one store size the store addresses in the objects are measured for.
constexpr int32_t kStoreWords = 1000000;
constexpr int32_t kRecordLength = static_cast<int32_t>(format::kRecordWords);

// Changes ASCII letters only, independent of the locale; other bytes pass through unchanged.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// Accepted before the first file and again between files, since hrend() goes back to kStore. The
// size is checked before anything changes, so a wrong one keeps the earlier phase and diagnostics.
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
  // hrend() does not reset the diagnostics, so those of a finished run last until the next
  // accepted HLIMIT.
  reset_diagnostics();
  phase_ = Phase::kStore;
  current_dir_ = Dir::kPawc;
}

void Session::hcdir(std::string_view path, std::string_view option) {
  if (!option.empty()) {
    report_misuse("HCDIR", "option " + quoted(option) + " is not supported (only \" \"); ignored");
    return;
  }
  // Paths are compared in upper case, so "//rwn" works here, while hropen() and hrend() take the
  // top directory only as "RWN".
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

// Returns 0 on success and 1 both for a rejected call and for a file that could not be used. The
// checks all come before the first assignment to a member, so a rejected call leaves no half-open
// file behind.
int32_t Session::hropen(std::string_view top, std::string_view file, std::string_view option,
                        int32_t record_length, int32_t quota_request) {
  constexpr int32_t kRejected = 1;
  if (phase_ == Phase::kNoStore) {
    report_misuse("HROPEN", "called before HLIMIT; ignored");
    return kRejected;
  }
  if (file_) {
    report_misuse("HROPEN",
                  "a file is already open (the layer writes one file at a time); ignored");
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
  // Letters may come in either case and any order, with blanks between them. "nqe" sets all three
  // flags and passes; "Q" fails for want of N, and "NE" fails because E needs Q.
  bool new_file = false, quota = false, extended = false;
  for (char c : upper(option)) {
    if (c == 'N')
      new_file = true;
    else if (c == 'Q')
      quota = true;
    else if (c == 'E')
      extended = true;
    else if (c != ' ') {
      report_misuse("HROPEN",
                    "option " + quoted(option) + " is not supported (only N, NQ, NQE); ignored");
      return kRejected;
    }
  }
  if (!new_file || (extended && !quota)) {
    report_misuse("HROPEN", "option " + quoted(option) +
                                " is not supported (only N, NQ, NQE: new files); ignored");
    return kRejected;
  }
  // The requested quota counts only with Q; with plain N it is ignored.
  const Layout layout = quota ? quota_layout(quota_request, extended) : default_layout();
  file_ = std::make_unique<RzFile>(std::string(file), layout, current_date_word());
  phase_ = Phase::kBooking;
  current_dir_ = Dir::kRwn;  // HROPEN makes the new top directory current
  booked_ = 0;
  ntuples_ = {};
  // An unusable file still occupies file_ and the booking phase: later calls are accepted,
  // write_object() drops their objects, and HREND is needed before another HROPEN.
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
  // booked_ is 0 or 1 here, because the second booking leaves kBooking, so the index stays within
  // the two shapes.
  const NtupleShape& shape = kNtupleShapes[booked_];
  const std::string which = "ID " + std::to_string(id) + ": ";
  // The general ID check below would refuse this too; testing first gives a repeated booking its
  // own message.
  if (booked_ == 1 && id == kNtupleShapes[0].id) {
    report_misuse("HBOOKN", which + "already booked; ignored");
    return;
  }
  if (id != shape.id) {
    report_misuse("HBOOKN", which + "the layer books ntuple " +
                                std::to_string(kNtupleShapes[0].id) + ", then " +
                                std::to_string(kNtupleShapes[1].id) + " (expected ID " +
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
  if (title.size() + 3 < 4 * format::kTitleWords || title.size() > 4 * format::kTitleWords) {
    report_misuse("HBOOKN", which + "title must have 17 to 20 characters; ignored");
    return;
  }
  if (tag_length == 0) {
    report_misuse("HBOOKN", which + "empty tags; ignored");
    return;
  }
  // The slot is filled before the count rises. The first booking takes booked_ from 0 to 1 and
  // stays in kBooking; the second makes it 2 and opens the way for rows, so both slots hold a
  // value whenever hfn() appends.
  ntuples_[static_cast<size_t>(booked_)].emplace(shape, title, tags, tag_length);
  if (++booked_ == 2) phase_ = Phase::kFilling;
}

// In kFilling this is reached only for an unknown ID, as hfn() returns after appending for either
// booked one.
void Session::hfn_rejected(int32_t id) {
  switch (phase_) {
    case Phase::kFilling:
      report_misuse("HFN", "no ntuple with ID " + std::to_string(id) + "; row ignored");
      break;
    case Phase::kWritten: report_misuse("HFN", "called after HROUT; row ignored"); break;
    case Phase::kBooking:
      report_misuse("HFN", "called before both ntuples are booked; row ignored");
      break;
    default: report_misuse("HFN", "no file is open; row ignored"); break;
  }
}

void Session::flush(int slot) {
  Ntuple& nt = ntuple(slot);
  // Counting comes first because the count is the buffer's key number: the first buffer gets 1,
  // the second 2. Number 0 is left to the headers.
  nt.count_flush();
  write_object(ObjectKind::kBuffer, slot, nt.buffers_flushed(), format::kHiddenKeyFlag);
  // The header goes out once the ntuple has a buffer on disk, so that a
  // reader finds it; HROUT adds the final cycle.
  if (nt.buffers_flushed() == 1) write_object(ObjectKind::kFirstHeader, slot, 0, 0);
  // Must stay last: write_object() takes its payload from this ntuple, so the buffer has to remain
  // intact until both objects are written.
  nt.restart_buffer();
}

// Returns the cycle number, or 0 if nothing was written. The usability test comes first, so a file
// already given up is not checked for room again. The room test must precede write(), which
// requires it.
uint32_t Session::write_object(ObjectKind kind, int slot, uint32_t number, uint32_t flags) {
  if (!file_->file_usable()) return 0;
  if (!file_->has_room_for(kind, slot)) {
    // What RZ calls "Request exceeds quota": the library would drop this
    // object and leave a file its reader cannot open. Nothing more is
    // written; the caller learns of it through the failure flag.
    file_->refuse();
    report_file_failure(file_->path(),
                        "the run needs more records than the file's quota of " +
                            std::to_string(file_->layout().quota) +
                            " allows (open it with option \"NQE\" and a larger IQUEST(10)); "
                            "the file is incomplete");
    return 0;
  }
  return file_->write(kind, slot, number, ntuple(slot).payload(), current_date_word() | flags);
}

int32_t Session::hrout(int32_t id, std::string_view option) {
  if (phase_ != Phase::kFilling) {
    report_misuse("HROUT", phase_ == Phase::kWritten
                               ? "called again; ignored"
                               : "both ntuples must be booked first; ignored");
    return 0;
  }
  if (id != 0 || !option.empty()) {
    report_misuse("HROUT", "only ID 0 with option \" \" is supported; ignored");
    return 0;
  }
  if (current_dir_ != Dir::kRwn) {
    report_misuse("HROUT",
                  "current directory is //PAWC, not the file (HCDIR('//RWN') first); ignored");
    return 0;
  }
  uint32_t cycle = 0;
  // Both headers use number 0, the key of the early header from flush(), so an ntuple that has
  // flushed gets a further cycle of that key. The value returned is that of slot 1, or 0 if its
  // write was dropped; the phase advances either way.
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
  // Reported without returning, so that the file is still closed and a later HROPEN is not
  // blocked.
  if (phase_ != Phase::kWritten) {
    report_misuse("HREND", "called before HROUT: the ntuples are not saved in the file");
  }
  // Closing comes before reset(), since the directory records go to disk only in close().
  file_->close(current_date_word());
  file_.reset();
  ntuples_ = {};
  booked_ = 0;
  phase_ = Phase::kStore;
  current_dir_ = Dir::kPawc;
}

}  // namespace bdt::hbook
