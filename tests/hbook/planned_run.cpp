/*
 * Turns a synthetic run into the sequence of row runs a planner works on, writes such a sequence
 * through the layer, and checks the file with the project's reader. Ntuple indices 0 and 1 stand
 * for IDs 10 and 12, with 4 and 6 columns. The writer and the check both take values from
 * synthetic_bits with rows numbered per ntuple, so both must be given the same runs.
 */
#include "planned_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "format/rz_layout.h"
#include "hbook_api/hbook_status.h"
#include "layer_run.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::hbook::test {

using format::RowRun;

std::vector<RowRun> row_runs(const SyntheticRun& run) {
  std::vector<RowRun> runs;
  uint64_t done10 = 0, done12 = 0;
  for (uint32_t s = 1; s <= run.scans; ++s) {
    // Cumulative bounds instead of fixed shares, so that rounding loses no row: 10 rows over 3
    // scans end at 3, 6 and 10, giving runs of 3, 3 and 4.
    const uint64_t upto10 = run.rows10 * s / run.scans;
    const uint64_t upto12 = run.rows12 * s / run.scans;
    const RowRun of10{0, upto10 - done10}, of12{1, upto12 - done12};
    if (run.ntuple12_first) {
      runs.insert(runs.end(), {of12, of10});
    } else {
      runs.insert(runs.end(), {of10, of12});
    }
    done10 = upto10;
    done12 = upto12;
  }
  return runs;
}

WrittenRun write_row_runs(const std::string& path, const std::vector<RowRun>& runs,
                          std::string_view option, int32_t quota) {
  ::testing::internal::CaptureStderr();
  {
    // The inner block ends the layer's life before the captured text is taken, so that anything
    // written during its destruction is included.
    LayerRun layer(path, option, quota);
    // Row numbers continue across runs of the same ntuple, as rows_problem expects.
    uint64_t next_row[2] = {0, 0};
    float row[6];
    for (const RowRun& run : runs) {
      const int32_t id = run.ntuple == 0 ? 10 : 12;
      const uint32_t columns = run.ntuple == 0 ? 4 : 6;
      for (uint64_t r = 0; r < run.rows; ++r, ++next_row[run.ntuple]) {
        for (uint32_t c = 0; c < columns; ++c) {
          const uint32_t bits = synthetic_bits(id, next_row[run.ntuple], c);
          // Copied as bits, since a conversion to float would change the value.
          std::memcpy(&row[c], &bits, 4);
        }
        layer.fill(id, row);
      }
    }
    layer.finish();
  }
  WrittenRun written;
  written.err = ::testing::internal::GetCapturedStderr();
  written.failed = hbook_layer_failed();
  return written;
}

uint64_t rows_of(const std::vector<RowRun>& runs, int ntuple) {
  uint64_t n = 0;
  for (const RowRun& run : runs) n += run.ntuple == ntuple ? run.rows : 0;
  return n;
}

std::string rows_problem(const std::string& path, const std::vector<RowRun>& runs) {
  try {
    const auto file = ntp::NtupleFile::open(path);
    for (int ntuple = 0; ntuple < 2; ++ntuple) {
      const int32_t id = ntuple == 0 ? 10 : 12;
      const uint64_t expected = rows_of(runs, ntuple);
      const auto* info = file.find(id);
      if (info == nullptr) return "no ntuple " + std::to_string(id);
      // The header's count is checked here and the rows actually delivered are counted after the
      // loop, which ends at the first empty row.
      if (info->entries != expected) {
        return "ntuple " + std::to_string(id) + ": " + std::to_string(info->entries) +
               " entries instead of " + std::to_string(expected);
      }
      auto rows = file.rows(*info);
      uint64_t index = 0;
      for (auto row = rows.next(); !row.empty(); row = rows.next(), ++index) {
        for (uint32_t c = 0; c < row.size(); ++c) {
          if (row[c] != synthetic_bits(id, index, c)) {
            return "ntuple " + std::to_string(id) + " row " + std::to_string(index + 1) +
                   " differs";
          }
        }
      }
      if (index != expected) {
        return "ntuple " + std::to_string(id) + ": " + std::to_string(index) + " rows read";
      }
    }
  } catch (const ntp::Error& e) { return e.what(); }
  return "";
}

uint64_t record_count(const std::string& path) {
  return std::filesystem::file_size(path) / format::kRecordBytes;
}

}  // namespace bdt::hbook::test
