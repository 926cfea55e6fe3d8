// Rows of the reference files, in the order the program hands them to HFN.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bdt::hbook::test {

struct RowCall {
  int32_t id;                      // 10 or 12
  std::array<uint32_t, 6> bits{};  // the values' IEEE bit patterns
};

// The rows of a golden run's trelvander.dump, per ntuple in file order.
struct DumpedRows {
  std::vector<RowCall> ntuple10;
  std::vector<RowCall> ntuple12;
};
DumpedRows read_dump(const std::string& path);

// The program's HFN order: scan after scan (column 1 = ntree = 10, 20, ...),
// first all rows of ntuple 10 of the scan, then all rows of ntuple 12.
std::vector<RowCall> program_call_order(const DumpedRows& rows);

// A ".rows" file: one HFN call per line, "ID 0xXXXXXXXX ...".
std::vector<RowCall> read_rows_file(const std::string& path);

std::vector<unsigned char> read_bytes(const std::string& path);

}  // namespace bdt::hbook::test
