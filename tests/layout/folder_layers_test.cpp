// The program's folders include only from the folders below them. The
// table is README.md's "Layout of the source": lowest first, each folder
// with the ones it uses. A new folder, or a new include across folders, is
// placed there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layout/include_layers.h"
#include "tests/layout/readme_layers.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {
namespace {

// Not part of any program: they may include whatever they test or time.
const std::vector<std::string> kOutside = {"tests", "bench", "fuzz", "docs", "examples"};

// An empty list gives an empty string, which the last test of the file relies on when it compares
// the result with "".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// If the file cannot be opened the text stays empty; no error is raised here.
std::string readme() {
  std::ifstream file(std::string(BDTEVAL_SOURCE_DIR) + "/README.md");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(FolderLayers, TheSourceTreeKeepsTheReadmesTable) {
  const ReadmeLayers table = readme_layers(readme());
  // A table with refused rows lacks layers, and checking includes against it would report folders
  // that are in fact listed. The test therefore stops at the table's own faults.
  ASSERT_TRUE(table.faults.empty()) << joined(table.faults);
  const auto faults = include_layer_faults(BDTEVAL_SOURCE_DIR, table.layers, kOutside);
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// How the README's rows are read: the layers, and the rows refused.
struct ReadmeCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from the other cases' names.
  std::string name;
  std::string markdown;
  std::vector<FolderLayer> layers;
  // The exact messages in order, with their README line numbers; empty when each row is accepted
  // or passed over.
  std::vector<std::string> faults;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// raw bytes.
void PrintTo(const ReadmeCase& c, std::ostream* out) { *out << c.name; }

class ReadmeTable : public ::testing::TestWithParam<ReadmeCase> {};

TEST_P(ReadmeTable, ReadsTheRows) {
  const ReadmeCase& c = GetParam();
  const ReadmeLayers table = readme_layers(c.markdown);
  EXPECT_EQ(table.faults, c.faults);
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(table.layers.size(), c.layers.size());
  for (size_t i = 0; i < c.layers.size(); ++i) {
    EXPECT_EQ(table.layers[i].folder, c.layers[i].folder);
    EXPECT_EQ(table.layers[i].uses, c.layers[i].uses) << c.layers[i].folder;
  }
}

const std::string kHead =
    "# x\n\n## Layout of the source\n\ntext\n\n| folder | what | uses |\n|---|---|---|\n";

// The layers are expected without backticks and closing slash, "`low/`" becoming "low", and a dash
// in the last column means that the folder uses nothing. The refused second row of
// "uses_in_words_are_refused" leaves the good row before it in the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadmeTable,
    ::testing::Values(
        ReadmeCase{"layers_in_order",
                   kHead + "| `low/` | the base | — |\n| `tools/x/` | a tool | `low/` |\n"
                           "| `high/` | more | `low/`, `tools/x/` |\n",
                   {{"low", {}}, {"tools/x", {"low"}}, {"high", {"low", "tools/x"}}},
                   {}},
        ReadmeCase{"outside_and_support_rows_are_no_layers",
                   kHead + "| `low/` | the base | — |\n| `cmake/` | templates | |\n"
                           "| `tests/`, `bench/` | tests | anything |\n",
                   {{"low", {}}},
                   {}},
        ReadmeCase{"the_table_ends_at_its_first_other_line",
                   kHead + "| `low/` | the base | — |\n\n| `high/` | later | `low/` |\n",
                   {{"low", {}}},
                   {}},
        ReadmeCase{"uses_in_words_are_refused",
                   kHead + "| `low/` | the base | — |\n| `high/` | more | all of the above |\n",
                   {{"low", {}}},
                   {"README.md:10: expected `folder/` | what | `folder/`, ... or —"}},
        ReadmeCase{"a_row_of_two_columns_is_refused",
                   kHead + "| `low/` | — |\n",
                   {},
                   {"README.md:9: not three columns"}},
        ReadmeCase{"no_table",
                   "# x\n\n## Layout of the source\n\nprose only\n",
                   {},
                   {"README.md: no layer table under \"## Layout of the source\""}}),
    [](const auto& test_info) { return test_info.param.name; });

// Each fault the check must find, planted in a tree of its own.
struct PlantedFault {
  std::string name;
  // Paths are relative to the root of the scratch tree, with the folders written as the table
  // names them.
  std::vector<std::pair<std::string, std::string>> files;  // path, content
  std::vector<FolderLayer> table;
  std::string fault;  // expected among the faults found
};

// The tables are given directly here, so these cases test the include check without the README
// reader.
class FolderLayersFind : public ::testing::TestWithParam<PlantedFault> {};

void PrintTo(const PlantedFault& c, std::ostream* out) { *out << c.name; }

TEST_P(FolderLayersFind, ThePlantedFault) {
  const PlantedFault& c = GetParam();
  ScratchDir dir;
  for (const auto& [path, content] : c.files) {
    // A path such as "high/sub/a.cpp" needs its folders before the file can be written.
    std::filesystem::create_directories(std::filesystem::path(dir.file(path)).parent_path());
    dir.write(path, content);
  }
  const auto faults = include_layer_faults(dir.path(), c.table, kOutside);
  // Exactly one fault is required, so a planted tree must be correct in all other respects, and a
  // check that reports the same fault twice fails as well.
  ASSERT_EQ(faults.size(), 1u) << joined(faults);
  EXPECT_EQ(faults[0], c.fault);
}

// Both high and tools/x may use low, but neither may use the other, and low may use nothing. Rows
// whose folder is absent from a planted tree cause no fault, so the cases can share this table.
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
  // This file is what marks build-x as a build tree. Without it the folder would be reported as
  // holding sources outside the table.
  dir.write("build-x/CMakeCache.txt", "");
  // The same include would be a fault in low, so tests/low also shows that a layer's name below an
  // outside folder does not make it that layer.
  for (const char* file : {"build-x/id.cpp", "tests/low/t.cpp", "bench/b.cpp", ".hidden/h.cpp"})
    dir.write(file, "#include \"high/a.h\"\n");
  // Comparing the joined text makes a failure print the unexpected faults themselves.
  EXPECT_EQ(joined(include_layer_faults(dir.path(), kTwoLayers, kOutside)), "");
}

}  // namespace
}  // namespace bdt::test
