// Calls outside what the layer supports are answered with one line on
// stderr and otherwise ignored: the rest of the run still produces exactly
// the file it would have produced without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

#include "golden_rows.h"
#include "hbook/clock.h"
#include "hbook/hbook_layer.h"
#include "hbook_api/hbook_routines.h"
#include "hbook_api/hbook_status.h"
#include "layer_run.h"

namespace bdt::hbook::test {
namespace {

// The points of a run at which run_with can slip in the extra call, in the order they are reached.
// kBeforeOpen lies after HLIMIT and HCDIR //PAWC, kAfterRows before HCDIR //RWN, and kAfterHrend
// while the clock is still pinned.
enum class Stage {
  kBeforeHlimit,
  kBeforeOpen,
  kBeforeBooking,
  kAfterBooking,
  kAfterRows,
  kAfterHrout,
  kAfterHrend
};

// One unsupported call and the moment it is made. The call receives the scratch folder so that a
// case which tries to open a file can name one there, where the test's final count of directory
// entries would notice it.
struct MisuseCase {
  const char* name;
  Stage stage;
  const char* routine;  // the message names it
  std::function<void(const std::string& scratch)> call;
};

// gtest names the case instead of dumping its bytes.
void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

// Named constants because the entry points take addresses, which a literal does not have. kStore
// is also the size the run itself passes to HLIMIT.
const int32_t kLun = 2, kStore = 1000000, kNvar5 = 5, kNwbuff = 1024;
// 11 serves as an ID that no row or booking of the run uses.
const int32_t kId10 = format::kPerformanceNtuple.id, kId11 = 11;

// The open status is dropped: a refused open shows in the captured stderr and in the folder's
// contents. lrec is a by-value copy, so its address can be handed out without touching the caller.
void open_file(const std::string& path, const char* top, const char* option, int32_t lrec) {
  int32_t istat = 0;
  hropen_(&kLun, top, path.c_str(), option, &lrec, &istat, std::strlen(top), path.size(),
          std::strlen(option));
}

// The path is taken by value because hcdir_ wants a writable buffer.
void change_dir(std::string path, const char* option = " ") {
  hcdir_(path.data(), option, path.size(), std::strlen(option));
}

// The worked example's rows, written with `misuse` made at `stage`; returns
// what went to stderr.
std::string run_with(const MisuseCase& misuse, const std::string& scratch,
                     const std::vector<RowCall>& rows) {
  const std::string path = scratch + "/trelvander.ntp";
  // Each stage is announced once below, so the misuse happens exactly once per run.
  auto at = [&](Stage s) {
    if (s == misuse.stage) misuse.call(scratch);
  };
  // Reset and clock come before the capture starts, so anything they print stays out of the
  // counted lines. The sequence is spelled out here because LayerRun's constructor goes from
  // HLIMIT to the bookings in one step and leaves no gap for the early stages.
  hbook_layer_reset();
  hbook::pin_clock(2030, 1, 1, 12, 0);
  ::testing::internal::CaptureStderr();
  at(Stage::kBeforeHlimit);
  hlimit_(&kStore);
  change_dir("//PAWC");
  at(Stage::kBeforeOpen);
  open_file(path, "RWN", "N", 1024);
  at(Stage::kBeforeBooking);
  for (const format::NtupleSchema& ntuple : format::kNtuples) book(ntuple);
  at(Stage::kAfterBooking);
  for (const RowCall& r : rows) {
    float row[6];
    std::memcpy(row, r.bits.data(), sizeof row);
    hfn_(&r.id, row);
  }
  at(Stage::kAfterRows);
  change_dir("//RWN");
  const int32_t all = 0;
  int32_t icycle = 0;
  hrout_(&all, &icycle, " ", 1);
  at(Stage::kAfterHrout);
  hrend_("RWN", 3);
  at(Stage::kAfterHrend);
  // Unpinned after the last stage, so that even a call made after HREND sees the fixed time.
  hbook::unpin_clock();
  return ::testing::internal::GetCapturedStderr();
}

class Misuse : public ::testing::TestWithParam<MisuseCase> {};

// Runs the worked example with one misuse and checks three things: a single line on stderr, a file
// equal to the reference, and no second file. Since the run carries on after the misuse, a refused
// call that still altered state would show up in the bytes.
TEST_P(Misuse, IsReportedOnceAndChangesNothing) {
  const std::string golden = std::string(BDTEVAL_GOLDEN_DIR) + "/worked_example";
  const auto rows = program_call_order(read_dump(golden + "/trelvander.dump"));
  ScratchDir scratch;
  const std::string err = run_with(GetParam(), scratch.path(), rows);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // rfind with position 0 is a prefix test: the message has to begin with "hbook: ", the routine
  // and a colon.
  EXPECT_EQ(err.rfind(std::string("hbook: ") + GetParam().routine + ": ", 0), 0u) << err;
  EXPECT_FALSE(hbook_layer_failed());
  // Compared inside EXPECT_TRUE so that a mismatch does not print both files.
  EXPECT_TRUE(read_bytes(scratch.file("trelvander.ntp")) == read_bytes(golden + "/trelvander.ntp"));
  // Nothing else was created beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The case name becomes the test name, so it must be unique and made of letters, digits and
// underscores. Cases that try to open a file use a name other than trelvander.ntp, so one created
// by mistake would be a second directory entry.
INSTANTIATE_TEST_SUITE_P(
    Calls, Misuse,
    ::testing::Values(
        MisuseCase{"hropen_before_hlimit", Stage::kBeforeHlimit, "HROPEN",
                   [](const std::string& d) { open_file(d + "/early.ntp", "RWN", "N", 1024); }},
        MisuseCase{"hlimit_other_size", Stage::kBeforeHlimit, "HLIMIT",
                   [](const std::string&) {
                     // The run's own HLIMIT with 1000000 follows this one and must still lead to
                     // the reference file.
                     const int32_t n = 500000;
                     hlimit_(&n);
                   }},
        MisuseCase{"hlimit_while_open", Stage::kAfterBooking, "HLIMIT",
                   [](const std::string&) { hlimit_(&kStore); }},
        MisuseCase{"second_file", Stage::kAfterBooking, "HROPEN",
                   [](const std::string& d) { open_file(d + "/second.ntp", "RWN", "N", 1024); }},
        MisuseCase{"record_length_512", Stage::kBeforeOpen, "HROPEN",
                   [](const std::string& d) { open_file(d + "/x.ntp", "RWN", "N", 512); }},
        MisuseCase{"top_directory_not_rwn", Stage::kBeforeOpen, "HROPEN",
                   [](const std::string& d) { open_file(d + "/x.ntp", "LUN2", "N", 1024); }},
        MisuseCase{"existing_file_option", Stage::kBeforeOpen, "HROPEN",
                   [](const std::string& d) { open_file(d + "/x.ntp", "RWN", "U", 1024); }},
        MisuseCase{"hfn_before_booking", Stage::kBeforeBooking, "HFN",
                   [](const std::string&) {
                     const float row[4] = {};
                     hfn_(&kId10, row);
                   }},
        MisuseCase{"hbookn_wrong_columns", Stage::kBeforeBooking, "HBOOKN",
                   [](const std::string&) {
                     const std::string_view title = format::kPerformanceNtuple.title;
                     // ID, title and buffer size match the real booking, leaving the five columns
                     // as the difference. The regular booking of the same ID comes next and has to
                     // succeed.
                     hbookn_(&kId10, title.data(), &kNvar5, "RWN", &kNwbuff,
                             "a         b         c         d         e         ", title.size(), 3,
                             format::kTagFieldChars);
                   }},
        MisuseCase{"hbookn_existing_id", Stage::kAfterBooking, "HBOOKN",
                   [](const std::string&) { book(format::kPerformanceNtuple); }},
        MisuseCase{"hfn_unknown_id", Stage::kAfterRows, "HFN",
                   [](const std::string&) {
                     const float row[6] = {1};
                     hfn_(&kId11, row);
                   }},
        MisuseCase{"hcdir_unknown", Stage::kAfterRows, "HCDIR",
                   [](const std::string&) { change_dir("//LUN1"); }},
        MisuseCase{"hrout_one_id", Stage::kAfterRows, "HROUT",
                   [](const std::string&) {
                     int32_t icycle = 0;
                     // A single ID in place of 0, which stands for all. The full HROUT comes
                     // afterwards and must still write both ntuples.
                     hrout_(&kId10, &icycle, " ", 1);
                   }},
        MisuseCase{"hrout_twice", Stage::kAfterHrout, "HROUT",
                   [](const std::string&) {
                     const int32_t all = 0;
                     int32_t icycle = 0;
                     hrout_(&all, &icycle, " ", 1);
                   }},
        MisuseCase{"hfn_after_hrout", Stage::kAfterHrout, "HFN",
                   [](const std::string&) {
                     const float row[4] = {};
                     // A row accepted at this point would alter the ntuple after it was written.
                     hfn_(&kId10, row);
                   }},
        MisuseCase{"hrend_other_top", Stage::kAfterHrout, "HREND",
                   [](const std::string&) { hrend_("LUN2", 4); }},
        MisuseCase{"hrend_twice", Stage::kAfterHrend, "HREND",
                   [](const std::string&) { hrend_("RWN", 3); }}),
    [](const auto& p) { return std::string(p.param.name); });

// Nothing is booked after the reset, so each of the 10000 calls is a misuse; fewer than 100 lines
// may come out, and one of them must mention the suppression.
TEST(MisuseFlood, IsCutShort) {
  // A program calling HFN with a wrong ID in its inner loop must not write
  // millions of lines.
  hbook_layer_reset();
  ::testing::internal::CaptureStderr();
  const float row[6] = {};
  for (int i = 0; i < 10000; ++i) hfn_(&kId11, row);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_LT(std::count(err.begin(), err.end(), '\n'), 100);
  EXPECT_NE(err.find("suppressed"), std::string::npos);
}

}  // namespace
}  // namespace bdt::hbook::test
