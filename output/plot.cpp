#include "output/plot.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "format/ntuple_schema.h"
#include "format/rz_layout.h"
#include "hbook_api/hbook_routines.h"
#include "hbook_api/hbook_status.h"
#include "output/file_replacement.h"
#include "output/ntuple_file_plan.h"
#include "output/report_line.h"
#include "output/run_file_check.h"
#include "state/analysis_state.h"

namespace bdt {
namespace {

// Texts are handed over with their lengths, as the Fortran library expects;
// each length is taken from its text.
constexpr std::string_view kTop = "RWN";  // top directory of the ntuple file
constexpr std::string_view kFileName = "trelvander.ntp";
constexpr std::string_view kNewFile = "N";
constexpr std::string_view kNewExtendedFile = "NQE";  // quota from IQUEST(10)
constexpr std::string_view kNoOption = " ";

// HCDIR's path, "//" and a directory name, made at compile time; handed
// over as a copy because HCDIR may write to it.
struct DirectoryPath {
  char text[16] = {'/', '/'};
  size_t length = 2;
  consteval explicit DirectoryPath(std::string_view name) {
    if (name.size() > sizeof text - length) throw "directory name too long";
    for (char c : name) text[length++] = c;
  }
};

RunFilePlan file_plan;      // made by plan_ntuple_file
bool file_replaced = true;  // false once the run's file did not replace the old one

void change_directory(DirectoryPath path) {
  hcdir_(path.text, kNoOption.data(), path.length, kNoOption.size());
}

void book(const format::NtupleSchema& ntuple) {
  const int32_t buffer_words = 1024;
  const auto nvar = static_cast<int32_t>(ntuple.columns());
  const format::TagFields tags = format::tag_fields(ntuple);
  hbookn_(&ntuple.id, ntuple.title.data(), &nvar, kTop.data(), &buffer_words, tags.text.data(),
          ntuple.title.size(), kTop.size(), format::kTagFieldChars);
}

void open_and_book() {
  change_directory(DirectoryPath("PAWC"));
  const int32_t unit = 2;
  int32_t record_length = 1024;
  int32_t status = 0;
  // The library reads the quota of option "Q" from IQUEST(10).
  if (file_plan.extended_layout) quest_[9] = static_cast<int32_t>(format::kExtendedRunQuota);
  const std::string_view option = file_plan.extended_layout ? kNewExtendedFile : kNewFile;
  const std::string file = begin_replacement(std::string(kFileName), file_plan.bytes);
  hropen_(&unit, kTop.data(), file.c_str(), option.data(), &record_length, &status, kTop.size(),
          file.size(), option.size());
  for (const format::NtupleSchema& ntuple : format::kNtuples) book(ntuple);
}

void write_and_close() {
  change_directory(DirectoryPath(kTop));
  const int32_t all = 0;
  int32_t cycle = 0;
  hrout_(&all, &cycle, kNoOption.data(), kNoOption.size());
  hrend_(kTop.data(), kTop.size());
  // The report is the run's result as much as the file: complete on
  // standard output before the file takes the place of the previous one,
  // so that a run whose report was lost (or that a closed pipe ends)
  // leaves the previous file.
  const bool reported = report_delivered();
  file_replaced = finish_replacement(
      !hbook_layer_failed() && reported,
      [](int fd, const std::string& name) { return run_file_fault(fd, name, file_plan); });
}

}  // namespace

void plot(PlotMode mode) {
  switch (mode) {
    case PlotMode::open_and_book: open_and_book(); break;
    case PlotMode::write_and_close: write_and_close(); break;
  }
}

void plan_ntuple_file(int32_t tree_count, int32_t event_count) {
  file_plan = plan_run_file(tree_count, event_count);
}

bool ntuple_file_failed() { return hbook_layer_failed() || !file_replaced; }

}  // namespace bdt
