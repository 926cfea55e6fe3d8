// A stand-in for packlib with the same link names: it logs every call, with
// its arguments, to the file named by BDTEVAL_HBOOK_LOG, one line per call.
// Consecutive identical lines (the HFN calls of one ntuple in a row) become
// one line with a count, "x170". At HROPEN it also notes IQUEST(10),
// whether the named file exists, and how many bytes the program has
// written to standard output so far.
//
// It treats the file name as the real library does: it lower-cases it and
// keeps its first 255 characters, and creates (or truncates) that file at
// HROPEN. At HREND it writes the file the real library would leave, as far
// as the program's check before the rename looks: as many records as the
// rows it got need in the layout the options chose, record 1 zeros, record
// 2 the top directory's header; and one line of text at the start of the
// last record, so that a test can tell where the file went.
// BDTEVAL_HBOOK_WRITES makes it write another file: "nothing", "short"
// (one record less) or "other-layout" (the header of another quota).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "format/big_endian.h"
#include "format/file_format.h"
#include "format/record_plan.h"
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

namespace f = bdt::format;

constexpr std::string_view kStandInText = "written by the recording stand-in\n";

int file_fd = -1;                 // the file HROPEN opened
f::Layout layout;                 // chosen by HROPEN's options
std::vector<f::RowRun> row_runs;  // the HFN calls, as the record plan counts them

// RZOPEN's handling of a name (without option "P"): lower case, at most 255
// characters, no trailing blanks.
std::string name_opened(std::string name) {
  if (name.size() > 255) name.resize(255);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

void put_word(std::string& image, size_t word_index, uint32_t value) {
  const uint32_t disk = f::to_disk_order(value);
  std::memcpy(image.data() + 4 * word_index, &disk, 4);
}

// The records the calls need, headed as RZ heads them, with the text at the
// start of the last record.
std::string file_image() {
  const char* writes = std::getenv("BDTEVAL_HBOOK_WRITES");
  const std::string fault = writes != nullptr ? writes : "";
  if (fault == "nothing") return "";
  uint32_t records = f::plan_file(layout, row_runs).records;
  if (fault == "short") --records;
  std::string image(size_t{records} * f::kRecordBytes, '\0');
  auto dir = [&](uint32_t w, uint32_t value) { put_word(image, f::kRecordWords + w - 1, value); };
  for (uint32_t i = 0; i < f::kDirNameWords; ++i) dir(f::kDirName + i, f::kTopDirectoryName[i]);
  dir(f::kDirModes, f::kTopDirectoryModes);
  dir(f::kDirQuota, fault == "other-layout" ? layout.quota + 1 : layout.quota);
  dir(f::kDirRecordsUsed, records - 1);
  dir(f::kDirFormatVersion, layout.format_version);
  dir(f::kDirLd, f::kDirNrd);
  dir(f::kDirLb, layout.initial_lb());
  dir(layout.initial_lb() + f::kBlockRecordLength, f::kRecordWords);
  image.replace(image.size() - f::kRecordBytes, kStandInText.size(), kStandInText);
  return image;
}

}  // namespace

bool hbook_layer_failed() { return false; }

extern "C" {

void hlimit_(const int32_t* nwords) { log_call("HLIMIT " + number(*nwords)); }

void hcdir_(char* path, const char* opt, size_t path_len, size_t opt_len) {
  log_call("HCDIR " + text(path, path_len) + " " + text(opt, opt_len));
}

void hropen_(const int32_t* lun, const char* top, const char* file, const char* opt, int32_t* lrec,
             int32_t* istat, size_t top_len, size_t file_len, size_t opt_len) {
  std::fflush(stdout);
  const off_t written = ::lseek(1, 0, SEEK_CUR);
  const std::string name(file, file_len);
  log_call("HROPEN " + number(*lun) + " " + text(top, top_len) + " " + text(file, file_len) + " " +
           text(opt, opt_len) + " " + number(*lrec) + " IQUEST(10)=" + number(quest_[9]) +
           " exists=" + (::access(name.c_str(), F_OK) == 0 ? "yes" : "no") +
           " stdout=" + number(written));
  const std::string_view options(opt, opt_len);
  layout = options.find('Q') == std::string_view::npos
               ? f::default_layout()
               : f::quota_layout(quest_[9], options.find('E') != std::string_view::npos);
  file_fd = ::open(name_opened(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  *istat = file_fd >= 0 ? 0 : 2;
}

void hbookn_(const int32_t* id, const char* title, const int32_t* nvar, const char* dir,
             const int32_t* nwbuff, const char* tags, size_t title_len, size_t dir_len,
             size_t tag_len) {
  log_call("HBOOKN " + number(*id) + " " + text(title, title_len) + " " + number(*nvar) + " " +
           text(dir, dir_len) + " " + number(*nwbuff) + " " +
           text(tags, tag_len * static_cast<size_t>(*nvar)));
}

void hfn_(const int32_t* id, const float*) {
  log_call("HFN " + number(*id));
  const int ntuple = *id == 10 ? 0 : 1;
  if (row_runs.empty() || row_runs.back().ntuple != ntuple) row_runs.push_back({ntuple, 0});
  ++row_runs.back().rows;
}

void hrout_(const int32_t* id, int32_t* icycle, const char* opt, size_t opt_len) {
  log_call("HROUT " + number(*id) + " " + text(opt, opt_len));
  *icycle = 1;
}

void hrend_(const char* top, size_t top_len) {
  log_call("HREND " + text(top, top_len));
  flush_line();
  if (file_fd < 0) return;
  const std::string image = file_image();
  if (::write(file_fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()))
    std::perror("recording stand-in: write");
  ::close(file_fd);
  file_fd = -1;
}

}  // extern "C"
