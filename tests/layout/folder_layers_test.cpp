// The program's folders include only from the folders below them. The
// table is the layering: lowest first, and each folder names the ones it
// uses. A new folder, or a new include across folders, must be placed here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/layout/include_layers.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

const std::vector<FolderLayer> kLayers = {
    {"bdteval", {}},                     // bdteval/version.h, generated from cmake/version.h.in
    {"format", {}},                      // the ntuple file's words, offsets and flags
    {"hbook_api", {}},                   // the HBOOK entry points and the backend's status query
    {"hbook", {"format", "hbook_api"}},  // the bundled HBOOK layer
    {"state", {}},                       // the static blocks
    {"output", {"state", "format", "hbook_api"}},  // format/: the file's layout plan
    {"input", {"state", "output"}},
    {"scoring", {"state", "output"}},
    {"model", {"state", "input", "scoring", "bdteval"}},  // bdteval/model.h: its own header
    {"driver", {"state", "hbook_api", "output", "input", "scoring", "bdteval"}},
    {"tools/cli", {}},  // the command-line conventions the tools share
    {"tools/gen", {"tools/cli", "bdteval"}},
    {"tools/ntpread", {"format"}},
    {"tools/ntpdump", {"tools/ntpread", "tools/cli", "bdteval"}},
    // ntpdump's table text (CSV quoting).
    {"tools/ntpsummary", {"tools/ntpread", "tools/ntpdump", "tools/cli", "bdteval"}},
    {"tools/ntpplot", {"tools/ntpread", "tools/ntpsummary", "tools/cli", "bdteval"}},
    {"python", {"tools/ntpread"}},
};

// Not part of any program: they may include whatever they test or time.
const std::vector<std::string> kOutside = {"tests", "bench", "fuzz", "docs", "examples"};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(FolderLayers, TheSourceTreeKeepsTheTable) {
  const auto faults = include_layer_faults(BDTEVAL_SOURCE_DIR, kLayers, kOutside);
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Each fault the check must find, planted in a tree of its own.
struct PlantedFault {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // path, content
  std::vector<FolderLayer> table;
  std::string fault;  // expected among the faults found
};

class FolderLayersFind : public ::testing::TestWithParam<PlantedFault> {};

void PrintTo(const PlantedFault& c, std::ostream* out) { *out << c.name; }

TEST_P(FolderLayersFind, ThePlantedFault) {
  const PlantedFault& c = GetParam();
  ScratchDir dir;
  for (const auto& [path, content] : c.files) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(path)).parent_path());
    dir.write(path, content);
  }
  const auto faults = include_layer_faults(dir.path(), c.table, kOutside);
  ASSERT_EQ(faults.size(), 1u) << joined(faults);
  EXPECT_EQ(faults[0], c.fault);
}

const std::vector<FolderLayer> kTwoLayers = {{"low", {}}, {"high", {"low"}}, {"tools/x", {"low"}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderLayersFind,
    ::testing::Values(
        PlantedFault{"upward_include",
                     {{"high/a.h", "#include \"low/b.h\"\n"},
                      {"low/b.h", "#pragma once\n  #  include \"high/a.h\"  // back up\n"}},
                     kTwoLayers,
                     "low/b.h:2: includes \"high/a.h\" of high, which low does not use"},
        PlantedFault{
            "sibling_tool",
            {{"tools/x/a.cpp", "#include \"low/b.h\"\n#include \"high/c.h\"\n"}, {"low/b.h", ""}},
            kTwoLayers,
            "tools/x/a.cpp:2: includes \"high/c.h\" of high, which tools/x does not use"},
        PlantedFault{"test_code_in_a_program_folder",
                     {{"high/sub/a.cpp", "#include <vector>\n#include \"tests/support/x.h\"\n"}},
                     kTwoLayers,
                     "high/sub/a.cpp:2: includes \"tests/support/x.h\", from outside the "
                     "program's folders"},
        PlantedFault{"folder_not_in_the_table",
                     {{"low/a.h", "#include \"extra/b.h\"\n"}},
                     kTwoLayers,
                     "low/a.h:1: includes \"extra/b.h\", of no folder in the table"},
        PlantedFault{"unlisted_folder_with_sources",
                     {{"tools/y/main.cpp", "int main() {}\n"}, {"tools/y/README.md", ""}},
                     kTwoLayers,
                     "tools/y/ holds sources but is in no layer of the table"},
        PlantedFault{"table_out_of_order",
                     {{"low/a.h", ""}},
                     {{"low", {"high"}}, {"high", {}}},
                     "table: low uses high, which is not listed below it"}),
    [](const auto& test_info) { return test_info.param.name; });

// Build trees and the folders outside the layers are left alone.
TEST(FolderLayers, BuildTreesAndOutsideFoldersAreNotChecked) {
  ScratchDir dir;
  for (const char* folder : {"build-x", "tests/low", "bench", ".hidden"})
    std::filesystem::create_directories(dir.file(folder));
  dir.write("build-x/CMakeCache.txt", "");
  for (const char* file : {"build-x/id.cpp", "tests/low/t.cpp", "bench/b.cpp", ".hidden/h.cpp"})
    dir.write(file, "#include \"high/a.h\"\n");
  EXPECT_EQ(joined(include_layer_faults(dir.path(), kTwoLayers, kOutside)), "");
}

}  // namespace
}  // namespace bdt::test
