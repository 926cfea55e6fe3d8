// The reference files written by the real library, and what the real library
// read back from each (trelvander.dump), for comparison with our reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace bdt::ntp::test {

struct DumpedNtuple {
  int32_t id = 0;
  std::string title;
  uint32_t columns = 0;
  uint64_t entries = 0;
  std::vector<std::string> tags;
  std::vector<std::vector<uint32_t>> rows;  // bit patterns
};

struct Dump {
  uint32_t record_length = 0;
  struct Listed {
    int32_t id;
    std::string type;
    std::string title;
  };
  std::vector<Listed> listed;
  std::vector<DumpedNtuple> ntuples;
};

struct GoldenCase {
  std::string name;  // e.g. "golden/gen_std"
  std::string ntp_path;
  std::string dump_path;
};

// Test listings name a case by its folder.
inline void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Every folder of golden/ and golden-qe/ that holds a .ntp file.
std::vector<GoldenCase> golden_cases();

// A case's name as a test's name: "golden/gen_std" becomes "golden_gen_std".
std::string test_name(std::string case_name);

// The .ntp of one named case, e.g. golden_file("golden/worked_example").
std::string golden_file(const std::string& name);

Dump parse_dump(const std::string& path);  // fails the test on a syntax error
std::vector<std::byte> read_bytes(const std::string& path);

}  // namespace bdt::ntp::test
