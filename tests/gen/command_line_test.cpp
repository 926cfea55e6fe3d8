// bdtgen's options: what each accepts, what it refuses, and the exit
// statuses of the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/gen/generate.h"
#include "tools/gen/options.h"

namespace {

namespace cli = bdt::cli;

// Splits at each single blank: "a b" gives two words, an empty line none, and two blanks in a row
// an empty word between them. A trailing blank adds nothing, because the rest of the line is then
// empty and ends the loop.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  while (!line.empty()) {
    const auto blank = line.find(' ');
    out.emplace_back(line.substr(0, blank));
    line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  }
  return out;
}

// The command line as bdtgen reads it: the shared options, then its own.
bdt::gen::CommandLine read(std::string_view line) {
  // The shared parser runs first and bdtgen's own reading second, so a UsageError seen by a test
  // may come from either step.
  return bdt::gen::read_command_line(cli::parse(words(line), bdt::gen::kProgram.options));
}

struct RefusedCase {
  const char* args;
  // A fragment of the message, not all of it, so the wording around it may change freely.
  const char* message_part;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << "bdtgen " << c.args; }

class RefusedOptions : public ::testing::TestWithParam<RefusedCase> {};

// The exception is caught by hand rather than with EXPECT_THROW because its message is checked
// too. An exception of another type escapes the handler and gtest reports it as a failure.
TEST_P(RefusedOptions, AreUsageErrors) {
  try {
    read(GetParam().args);
    ADD_FAILURE() << "accepted";
  } catch (const cli::UsageError& e) {
    EXPECT_NE(e.message.find(GetParam().message_part), std::string::npos) << e.message;
  }
}

// Several cases sit one step outside a limit: 1001 trees, 2 and 90 nodes, 110001 signal events.
// With 60000 and 50001 each count is acceptable alone, but the sum of 110001 is one too many. An
// empty value, as in "--trees=", is quoted back as nothing, which is why that fragment ends in a
// blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOptions,
    ::testing::Values(
        RefusedCase{"", "no output directory"}, RefusedCase{"--trees 5", "no output directory"},
        RefusedCase{"a b", "more than one"},
        RefusedCase{"--bogus 1 out", "unknown option '--bogus'"},
        RefusedCase{"out --seed", "option '--seed' needs a value"},
        RefusedCase{"--seed -1 out", "--seed -1"}, RefusedCase{"--seed 12x out", "--seed 12x"},
        RefusedCase{"--trees 1001 out", "--trees 1001"},
        RefusedCase{"--trees -1 out", "--trees -1"}, RefusedCase{"--trees= out", "--trees "},
        RefusedCase{"--nodes 2 out", "--nodes 2"}, RefusedCase{"--nodes 90 out", "--nodes 90"},
        RefusedCase{"--signal 110001 out", "--signal 110001"},
        RefusedCase{"--signal 60000 --background 50001 out", "exceed 110000"},
        RefusedCase{"--purity-cut 1.5 out", "--purity-cut 1.5"},
        RefusedCase{"--purity-cut nan out", "--purity-cut nan"},
        RefusedCase{"--purity-cut 0,5 out", "--purity-cut 0,5"},
        RefusedCase{"--number-form E out", "--number-form E: expected shortest, e, list"},
        RefusedCase{"--number-form= out", "--number-form : expected"},
        RefusedCase{"--exponent-letter x out", "--exponent-letter x: expected E, e, D or d"},
        RefusedCase{"--exponent-letter EE out", "--exponent-letter EE"}));

// Mixes the "--name=value" and "--name value" spellings, and takes several values at their upper
// limit: the seed is 2^64 - 1, the largest 64-bit unsigned value, and 60000 + 50000 events make
// exactly the permitted 110000. The purity cut 0.25 is exact in binary, so plain equality holds.
TEST(AcceptedOptions, SetEveryField) {
  const auto cl = read(
      "--seed=18446744073709551615 --trees 1000 --nodes=3 --signal 60000 "
      "--background 50000 --purity-cut 0.25 --epsilon-boost dir/out");
  EXPECT_EQ(cl.options.seed, 18446744073709551615ULL);
  EXPECT_EQ(cl.options.trees, 1000);
  EXPECT_EQ(cl.options.nodes, 3);
  EXPECT_EQ(cl.options.signal, 60000);
  EXPECT_EQ(cl.options.background, 50000);
  EXPECT_EQ(cl.options.purity_cut, 0.25);
  EXPECT_TRUE(cl.options.epsilon_boost);
  EXPECT_EQ(cl.outdir, "dir/out");
}

TEST(AcceptedOptions, NumberStyle) {
  const auto cl = read("--number-form list --exponent-letter D --plus-sign out");
  EXPECT_EQ(cl.options.number_style.form, bdt::gen::NumberForm::list);
  EXPECT_EQ(cl.options.number_style.exponent_letter, 'D');
  EXPECT_TRUE(cl.options.number_style.plus_sign);
  // The defaults matter as much as the settings: an exponent letter of 0 means that none was asked
  // for.
  const auto plain = read("out");
  EXPECT_EQ(plain.options.number_style.form, bdt::gen::NumberForm::shortest);
  EXPECT_EQ(plain.options.number_style.exponent_letter, 0);
  EXPECT_FALSE(plain.options.number_style.plus_sign);
}

// 5000 trees would be refused on their own, yet the request is still for help. Only the shared
// parser is called here.
TEST(AcceptedOptions, HelpWinsOverEverythingElse) {
  EXPECT_EQ(cli::parse(words("--trees 5000 --help"), bdt::gen::kProgram.options).request,
            cli::CommandLine::Request::help);
}

// The program itself: usage errors exit 2 with a message on stderr; a run
// writes exactly the in-process result.
class Program : public ::testing::Test {
 protected:
  bdt::test::ScratchDir scratch;
  // Initialised from `scratch`, so it has to be declared after it.
  std::filesystem::path dir = scratch.path();
  bdt::test::ProgramResult last;

  // `args` are split at spaces, as a shell would split these plain words.
  int run(const std::string& args) {
    std::vector<std::string> argv = {BDTGEN_EXE};
    // Stream extraction drops repeated blanks, unlike words() above. A path containing a blank
    // would be split, so the scratch folder's path must have none.
    std::istringstream split(args);
    for (std::string word; split >> word;) argv.push_back(word);
    // Each run replaces the result that slurp() reads, so output has to be checked before the next
    // run.
    last = bdt::test::run_program(argv, "");
    return last.status;
  }
  // The last run's "stdout" and "stderr", or a file in the folder.
  std::string slurp(const std::string& name) const {
    if (name == "stdout") return last.out;
    if (name == "stderr") return last.err;
    return scratch.read(name);
  }
};

TEST_F(Program, ExitStatuses) {
  struct Case {
    const char* args;
    int status;
    bool message_on_stderr;
  };
  // The help case stays last, because the check after the loop reads the stdout of the final run.
  for (const Case& c : {Case{"", 2, true}, Case{"--trees 1001 x", 2, true},
                        Case{"--nope x", 2, true}, Case{"--help", 0, false}}) {
    EXPECT_EQ(run(c.args), c.status) << c.args;
    // rfind with position 0 can match only at the start, so this tests for the prefix "bdtgen: "
    // without searching the whole text.
    EXPECT_EQ(slurp("stderr").rfind("bdtgen: ", 0) == 0, c.message_on_stderr) << c.args;
  }
  EXPECT_NE(slurp("stdout").find("Usage: bdtgen"), std::string::npos);
}

TEST_F(Program, WritesTheInProcessFiles) {
  ASSERT_EQ(run("--seed 9 --trees 13 --nodes 21 --signal 7 --background 4 --epsilon-boost " +
                (dir / "out").string()),
            0)
      << slurp("stderr");
  // Mirrors the command line above. Fields not set here keep their defaults, so the program's
  // defaults for options not given must agree with those of Options.
  bdt::gen::Options o;
  o.seed = 9;
  o.trees = 13;
  o.nodes = 21;
  o.signal = 7;
  o.background = 4;
  o.epsilon_boost = true;
  const auto expected = bdt::gen::generate(o);
  EXPECT_EQ(slurp("out/treeindex.dat"), expected.treeindex);
  EXPECT_EQ(slurp("out/test.dat"), expected.test);
}

// OUTDIR: created when missing, but never its parents (a mistyped path is
// not built); inputs already there are kept unless --force says otherwise.
TEST_F(Program, CreatesOnlyTheLastFolderAndKeepsExistingInputs) {
  const std::string d = dir.string();
  std::filesystem::create_directory(dir / "full");
  scratch.write("full/test.dat", "an analyst's own events");
  scratch.write("plain-file", "");
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  // The first two cases create folders that the checks after the loop rely on. The others exit
  // with 1, a failure at run time, as opposed to the 2 of a usage error.
  const Case cases[] = {
      {d + "/new", 0, ""},
      {d + "/slash/", 0, ""},
      {d + "/missing/new", 1,
       "bdtgen: cannot create the folder " + d + "/missing/new: the folder " + d +
           "/missing does not exist (only the last folder of OUTDIR is created)\n"},
      {d + "/full", 1,
       "bdtgen: " + d + "/full/test.dat already exists; give --force to replace it\n"},
      {d + "/plain-file", 1,
       "bdtgen: cannot create the folder " + d +
           "/plain-file: something else of that name exists\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("--trees 2 --nodes 3 --signal 2 --background 1 " + c.args), c.status) << c.args;
    EXPECT_EQ(slurp("stderr"), c.err) << c.args;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "new" / "test.dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "slash" / "treeindex.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // A refusal writes neither file.
  EXPECT_EQ(slurp("full/test.dat"), "an analyst's own events");
  EXPECT_FALSE(std::filesystem::exists(dir / "full" / "treeindex.dat"));

  // The same options and default seed as the run that filled "new", so with --force both files
  // must match that folder byte for byte.
  ASSERT_EQ(run("--force --trees 2 --nodes 3 --signal 2 --background 1 " + d + "/full"), 0)
      << slurp("stderr");
  EXPECT_EQ(slurp("full/test.dat"), slurp("new/test.dat"));
  EXPECT_EQ(slurp("full/treeindex.dat"), slurp("new/treeindex.dat"));
}

}  // namespace
