/*
 * Generates runs whose values can be recomputed from their coordinates, so a file is checked
 * without keeping a copy of its rows. write_synthetic feeds interleaved blocks of rows to the
 * layer, and rows_not_read_back regenerates the same bits to compare them. Both count rows from 0,
 * separately per ntuple.
 */
#include "synthetic_run.h"

#include <cstring>

#include "file_structure.h"

namespace bdt::hbook::test {

// The low three bits take the column and bits 48 up the ID, so columns 0 to 5 of neighbouring rows
// start from different coordinates.
uint32_t synthetic_bits(int32_t id, uint64_t row, uint32_t column) {
  // splitmix64 of the coordinates
  uint64_t z = (uint64_t(id) << 48) ^ (row << 3) ^ column;
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

namespace {

void fill_rows(LayerRun& run, int32_t id, uint32_t columns, uint64_t first, uint64_t count) {
  float row[6];
  for (uint64_t r = first; r < first + count; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      const uint32_t bits = synthetic_bits(id, r, c);
      std::memcpy(&row[c], &bits, 4);
    }
    run.fill(id, row);
  }
}

}  // namespace

int32_t write_synthetic(const std::string& path, const SyntheticRun& run_rows,
                        std::string_view option, int32_t quota) {
  LayerRun run(path, option, quota);
  uint64_t done10 = 0, done12 = 0;
  for (uint32_t s = 1; s <= run_rows.scans; ++s) {
    const uint64_t upto10 = run_rows.rows10 * s / run_rows.scans;
    const uint64_t upto12 = run_rows.rows12 * s / run_rows.scans;
    if (!run_rows.ntuple12_first) fill_rows(run, 10, 4, done10, upto10 - done10);
    fill_rows(run, 12, 6, done12, upto12 - done12);
    if (run_rows.ntuple12_first) fill_rows(run, 10, 4, done10, upto10 - done10);
    done10 = upto10;
    done12 = upto12;
  }
  return run.finish();
}

uint64_t rows_not_read_back(const ntp::NtupleFile& file, int32_t id, uint64_t expected_rows) {
  const uint32_t columns = id == 10 ? 4 : 6;
  uint64_t wrong = 0, seen = 0;
  ntp::RowReader rows = file.rows(ntuple(file, id));
  for (auto bits = rows.next(); !bits.empty(); bits = rows.next()) {
    const uint64_t index = seen++;
    for (uint32_t c = 0; c < columns; ++c) {
      if (bits[c] != synthetic_bits(id, index, c)) {
        ++wrong;
        break;
      }
    }
  }
  // A missing or surplus row adds one: 8 rows read of 10 expected, one of them different, gives 1
  // + 2 = 3. A surplus row that also differs counts twice.
  return wrong + (seen > expected_rows ? seen - expected_rows : expected_rows - seen);
}

}  // namespace bdt::hbook::test
