/*
 * Plants a recognisable result before a run and judges what the folder holds after it. A
 * PreviousFile has to be built before the run starts: it writes the file, then records the time
 * that expect_untouched compares. For a completed run, expect_example_file checks against a
 * reference copy in its own scratch folder, read through listing.
 */
#include "tests/faults/previous_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/faults/fault_run.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::test {

namespace fs = std::filesystem;

std::vector<std::string> left_over(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "test.dat" && name != "treeindex.dat" && name != kNtuple) names.push_back(name);
  }
  return names;
}

PreviousFile::PreviousFile(const std::string& path) : bytes("previous result " + path + "\n") {
  // The unnamed stream closes at the end of this statement, so the bytes are written before stat
  // takes the time.
  std::ofstream(path, std::ios::binary) << bytes;
  struct stat st {};
  ::stat(path.c_str(), &st);
  modified = st.st_mtim;
}

void PreviousFile::expect_untouched(const std::string& path) const {
  EXPECT_EQ(read_file(path), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Equal bytes are not enough: a file rewritten with the same content would show here.
  EXPECT_EQ(st.st_mtim.tv_sec, modified.tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, modified.tv_nsec);
}

std::vector<std::pair<int32_t, uint64_t>> listing(const std::string& path) {
  std::vector<std::pair<int32_t, uint64_t>> out;
  try {
    const auto file = ntp::NtupleFile::open(path);
    // A file that cannot be read fails the test and returns the pairs gathered so far.
    for (const auto& nt : file.ntuples()) out.emplace_back(nt.id, nt.entries);
  } catch (const ntp::Error& e) { ADD_FAILURE() << path << ": " << e.what(); }
  return out;
}

void expect_example_file(const std::string& path) {
  ScratchDir reference;
  reference.write(kNtuple, reference_ntuple_file());
  // Size and listing stand in for a byte comparison, as the dates in the file differ between runs.
  EXPECT_EQ(fs::file_size(path), reference_ntuple_file().size());
  EXPECT_EQ(listing(path), listing(reference.file(kNtuple)));
}

}  // namespace bdt::test
