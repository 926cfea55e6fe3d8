/*
 * Parses the text forms of the reference rows into RowCall lists and loads whole files as bytes
 * for comparison. A dump goes through read_dump, which splits it by ntuple, and then through
 * program_call_order, which merges both lists into replay order; a rows file is taken in line
 * order as it stands. A path that cannot be opened throws.
 */
#include "golden_rows.h"

#include <bit>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace bdt::hbook::test {

DumpedRows read_dump(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  DumpedRows rows;
  // Rows are dropped until the first ntuple line has set a target.
  std::vector<RowCall>* target = nullptr;
  int32_t id = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "ntuple") {
      words >> id;
      target = id == 10 ? &rows.ntuple10 : &rows.ntuple12;
    } else if (first == "row" && target) {
      RowCall call{id, {}};
      std::string index, value;
      words >> index;
      for (size_t c = 0; words >> value; ++c) {
        // The first eight characters are read as hex and the rest of the token is ignored; a
        // seventh value makes at() throw.
        call.bits.at(c) = static_cast<uint32_t>(std::stoul(value.substr(0, 8), nullptr, 16));
      }
      target->push_back(call);
    }
  }
  return rows;
}

std::vector<RowCall> program_call_order(const DumpedRows& rows) {
  // Column 1 is ntree as a float; scans come in increasing ntree order.
  std::map<float, std::pair<std::vector<RowCall>, std::vector<RowCall>>> scans;
  // The bits become a float again so that the map sorts by value: 0x41200000 is 10.0 and comes
  // before 0x41A00000, 20.0.
  for (const RowCall& r : rows.ntuple10) scans[std::bit_cast<float>(r.bits[0])].first.push_back(r);
  for (const RowCall& r : rows.ntuple12) scans[std::bit_cast<float>(r.bits[0])].second.push_back(r);
  std::vector<RowCall> calls;
  for (auto& [ntree, scan] : scans) {
    calls.insert(calls.end(), scan.first.begin(), scan.first.end());
    calls.insert(calls.end(), scan.second.begin(), scan.second.end());
  }
  return calls;
}

std::vector<RowCall> read_rows_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<RowCall> calls;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    RowCall call{};
    // Blank lines and lines that do not start with a number are skipped.
    if (!(words >> call.id)) continue;
    std::string value;
    for (size_t c = 0; words >> value; ++c) {
      call.bits.at(c) = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
    }
    calls.push_back(call);
  }
  return calls;
}

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace bdt::hbook::test
