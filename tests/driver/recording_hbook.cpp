// A stand-in for packlib with the same link names: it writes no
// ntuple file but logs every call, with its arguments, to the file named by
// BDTEVAL_HBOOK_LOG, one line per call. Consecutive identical lines (the
// HFN calls of one ntuple in a row) become one line with a count, "x170".
// At HROPEN it also notes IQUEST(10), whether the named file exists, and
// how many bytes the program has written to standard output so far; at
// HREND it writes one line of text into the file HROPEN named, so that a
// test can tell where that file went.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hbook_api/hbook_routines.h"
#include "hbook_api/hbook_status.h"

namespace {

std::string last_line;
long repeats = 0;

void flush_line();

// Opened at the first call; the line held back for its repeats goes out
// at exit too, as a run that fails on its input ends with exit().
std::FILE* log_file() {
  static std::FILE* file = [] {
    const char* path = std::getenv("BDTEVAL_HBOOK_LOG");
    std::atexit(flush_line);
    return path != nullptr ? std::fopen(path, "w") : nullptr;
  }();
  return file;
}

void flush_line() {
  if (repeats == 0 || log_file() == nullptr) return;
  std::fputs(last_line.c_str(), log_file());
  if (repeats > 1) std::fprintf(log_file(), " x%ld", repeats);
  std::fputc('\n', log_file());
  std::fflush(log_file());
  repeats = 0;
}

void log_call(const std::string& line) {
  if (log_file() == nullptr) return;
  if (line == last_line && repeats > 0) {
    ++repeats;
    return;
  }
  flush_line();
  last_line = line;
  repeats = 1;
}

std::string text(const char* s, size_t length) { return "\"" + std::string(s, length) + "\""; }
std::string number(int64_t n) { return std::to_string(n); }

std::string opened_file;

}  // namespace

bool hbook_layer_failed() { return false; }

extern "C" {

int32_t quest_[100];

void hlimit_(const int32_t* nwords) { log_call("HLIMIT " + number(*nwords)); }

void hcdir_(char* path, const char* opt, size_t path_len, size_t opt_len) {
  log_call("HCDIR " + text(path, path_len) + " " + text(opt, opt_len));
}

void hropen_(const int32_t* lun, const char* top, const char* file, const char* opt, int32_t* lrec,
             int32_t* istat, size_t top_len, size_t file_len, size_t opt_len) {
  std::fflush(stdout);
  const off_t written = ::lseek(1, 0, SEEK_CUR);
  opened_file.assign(file, file_len);
  log_call("HROPEN " + number(*lun) + " " + text(top, top_len) + " " + text(file, file_len) + " " +
           text(opt, opt_len) + " " + number(*lrec) + " IQUEST(10)=" + number(quest_[9]) +
           " exists=" + (::access(opened_file.c_str(), F_OK) == 0 ? "yes" : "no") +
           " stdout=" + number(written));
  *istat = 0;
}

void hbookn_(const int32_t* id, const char* title, const int32_t* nvar, const char* dir,
             const int32_t* nwbuff, const char* tags, size_t title_len, size_t dir_len,
             size_t tag_len) {
  log_call("HBOOKN " + number(*id) + " " + text(title, title_len) + " " + number(*nvar) + " " +
           text(dir, dir_len) + " " + number(*nwbuff) + " " +
           text(tags, tag_len * static_cast<size_t>(*nvar)));
}

void hfn_(const int32_t* id, const float*) { log_call("HFN " + number(*id)); }

void hrout_(const int32_t* id, int32_t* icycle, const char* opt, size_t opt_len) {
  log_call("HROUT " + number(*id) + " " + text(opt, opt_len));
  *icycle = 1;
}

void hrend_(const char* top, size_t top_len) {
  log_call("HREND " + text(top, top_len));
  flush_line();
  if (std::FILE* f = std::fopen(opened_file.c_str(), "w")) {
    std::fputs("written by the recording stand-in\n", f);
    std::fclose(f);
  }
}

}  // extern "C"
