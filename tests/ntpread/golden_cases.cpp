/*
 * Finds the golden files on disk and loads them for the tests, either as raw bytes or as the
 * values listed in the dump beside them. golden_cases scans both root folders and pairs each .ntp
 * with its dump path; golden_file picks one case from that list by name. parse_dump then turns the
 * text into the structures that the reader's results are compared with. A file that cannot be
 * opened or an unknown case is recorded as a test failure, but the function still returns, so
 * callers go on with an empty result.
 */
#include "tests/ntpread/golden_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bdt::ntp::test {
namespace fs = std::filesystem;

std::vector<GoldenCase> golden_cases() {
  std::vector<GoldenCase> cases;
  for (const auto& [label, root] :
       {std::pair{"golden", BDTEVAL_GOLDEN_DIR}, std::pair{"golden-qe", BDTEVAL_GOLDEN_QE_DIR}}) {
    for (const auto& entry : fs::directory_iterator(root)) {
      const fs::path ntp = entry.path() / "trelvander.ntp";
      // Folders without the .ntp are passed over. The dump is not checked here, so a missing one
      // shows up when parse_dump opens it.
      if (!fs::is_regular_file(ntp)) continue;
      cases.push_back({std::string(label) + "/" + entry.path().filename().string(), ntp.string(),
                       (entry.path() / "trelvander.dump").string()});
    }
  }
  // Directory iteration has no specified order; sorting keeps the order of the tests the same on
  // every machine.
  std::sort(cases.begin(), cases.end(),
            [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
  return cases;
}

std::string test_name(std::string case_name) {
  for (char& c : case_name) {
    // The cast is needed because isalnum is undefined for negative char values. "golden-qe/g20k"
    // becomes "golden_qe_g20k".
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return case_name;
}

std::string golden_file(const std::string& name) {
  for (const GoldenCase& c : golden_cases()) {
    if (c.name == name) return c.ntp_path;
  }
  ADD_FAILURE() << "no golden case " << name;
  return {};
}

namespace {

// The text between the quotes of key="...".
std::string quoted(const std::string& line, const std::string& key) {
  // The value ends at the next quote, with no escapes. If the closing quote is missing, substr
  // stops at the end of the line.
  const auto start = line.find(key + "=\"");
  if (start == std::string::npos) return {};
  const auto from = start + key.size() + 2;
  return line.substr(from, line.find('"', from) - from);
}

std::string field(const std::string& line, const std::string& key) {
  // The leading space keeps a key from matching the tail of a longer one. The + 2 steps over that
  // space and the equals sign.
  const auto start = line.find(" " + key + "=");
  if (start == std::string::npos) return {};
  const auto from = start + key.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

}  // namespace

// The first word of a line decides how it is read. Lines of kind tags and row belong to the latest
// ntuple line, so one must come before them. A missing number field makes stoul throw.
Dump parse_dump(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  Dump dump;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "file") {
      dump.record_length = static_cast<uint32_t>(std::stoul(field(line, "lrec")));
    } else if (kind == "id") {
      int32_t id;
      words >> id;
      dump.listed.push_back({id, field(line, "type"), quoted(line, "title")});
    } else if (kind == "ntuple") {
      DumpedNtuple nt;
      words >> nt.id;
      nt.title = quoted(line, "title");
      nt.columns = static_cast<uint32_t>(std::stoul(field(line, "nvar")));
      nt.entries = std::stoull(field(line, "entries"));
      dump.ntuples.push_back(nt);
    } else if (kind == "tags") {
      for (std::string tag; words >> tag;) dump.ntuples.back().tags.push_back(tag);
    } else if (kind == "row") {
      uint64_t number;
      words >> number;
      auto& nt = dump.ntuples.back();
      EXPECT_EQ(number, nt.rows.size() + 1) << path << ": " << line;
      std::vector<uint32_t> row;
      for (std::string value; words >> value;) {
        // The hexadecimal digits before the colon are the value's bits: 3F800000:1 would give
        // 0x3F800000. Comparing bits avoids rounding.
        row.push_back(
            static_cast<uint32_t>(std::stoul(value.substr(0, value.find(':')), nullptr, 16)));
      }
      nt.rows.push_back(std::move(row));
    } else if (kind != "end" && !kind.empty()) {
      ADD_FAILURE() << path << ": unexpected line " << line;
    }
  }
  return dump;
}

std::vector<std::byte> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  // istreambuf_iterator takes every byte, including whitespace that formatted input would skip.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return std::byte(c); });
  return bytes;
}

}  // namespace bdt::ntp::test
