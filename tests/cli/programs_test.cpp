// Every program as a newcomer first calls it: help, version, usage errors.
// Each row runs in an empty folder, which must stay empty: none of these
// calls reads or writes a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bdteval/version.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;

// One row of the table: a program, the words after its name, and what must come back. The status
// also decides how text is compared, as a start of standard output or as a whole message on
// standard error.
struct Call {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  int status;
  // Status 0: how standard output starts ("" for the version line). Status 2:
  // the one-line message, which is followed by the pointer to --help.
  const char* text;
};

// Names the row in GoogleTest's failure output, where the struct would otherwise appear as raw
// bytes.
void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

// The paths are macros set by the build, and an empty one means the program was not built. A name
// not listed falls through to ntpplot, so a new program needs its own line here before it gets
// rows in the table; otherwise its rows would run ntpplot.
std::string path_of(const std::string& program) {
  if (program == "bdteval") return BDTEVAL_EXE;
  if (program == "bdtgen") return BDTGEN_EXE;
  if (program == "ntpdump") return NTPDUMP_EXE;
  if (program == "ntpsummary") return NTPSUMMARY_EXE;
  if (program == "bdtmodel") return BDTMODEL_EXE;
  if (program == "bdtconvert") return BDTCONVERT_EXE;
  if (program == "bdtscore") return BDTSCORE_EXE;
  return NTPPLOT_EXE;
}

class Programs : public ::testing::TestWithParam<Call> {};

// Runs one row in a new scratch folder, compares status and both output streams, then looks at
// what the folder holds. The checks after the run are EXPECTs, so one failing row shows each of
// its differences at once.
TEST_P(Programs, AnswerWithoutTouchingFiles) {
  const Call& c = GetParam();
  const std::string program = c.program;
  if (path_of(program).empty()) GTEST_SKIP() << program << " is not built";
  test::ScratchDir dir;
  // The program is started by its full path, while the messages below are expected to begin with
  // its plain name.
  std::vector<std::string> argv = {path_of(program)};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const test::ProgramResult r = test::run_program(argv, dir.path(), {}, "/dev/null");

  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.status == 0) {
    // An empty text stands for the version line, which is built from the same version_line as the
    // rest of the project so that no version number is written into the table.
    const std::string expected = *c.text ? c.text : version_line(program) + "\n";
    // Only the start is compared, so help texts can grow without a change here. substr stops at
    // the end of a shorter output, which then simply compares unequal.
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << r.out;
    EXPECT_EQ(r.err, "");
  } else {
    // A usage error is compared whole. For bdtgen without words, standard error must be "bdtgen:
    // no output directory given", then the line pointing to bdtgen --help, and nothing more.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              program + ": " + c.text + "\nTry '" + program + " --help' for more information.\n");
  }
  // Also catches a program that starts work before it has checked its words, such as bdtgen
  // creating the folder "out" that several rows name.
  EXPECT_TRUE(fs::is_empty(dir.path())) << "files left by " << program;
}

// The files named in these rows do not exist in the empty folder, so a usage message also shows
// that the words are checked before a file is opened. Some rows sit on an edge: --trees=1001 is
// the first value beyond 1000, and '10,,20' has an empty count between its commas. In -la -lb the
// labels a and b are attached to the option, which makes 2 labels for 1 file. For -j -1 the next
// word is taken as the value despite its dash. bdteval ignores words it does not know, so a
// request counts wherever it stands.
INSTANTIATE_TEST_SUITE_P(
    Table, Programs,
    ::testing::Values(
        Call{"BdtevalHelp", "bdteval", {"--help"}, 0, "Usage: bdteval\n"},
        Call{"BdtevalShortHelp", "bdteval", {"-h", "other", "words"}, 0, "Usage: bdteval\n"},
        Call{"BdtevalVersion", "bdteval", {"--version"}, 0, ""},
        Call{"BdtevalVersionAmongIgnoredWords", "bdteval", {"x.dat", "--version"}, 0, ""},
        Call{"BdtgenHelp", "bdtgen", {"--help"}, 0, "Usage: bdtgen [OPTIONS] OUTDIR\n"},
        Call{"BdtgenShortHelpIsNoFolder", "bdtgen", {"-h"}, 0, "Usage: bdtgen "},
        Call{"BdtgenHelpWinsOverBadValues",
             "bdtgen",
             {"out", "--trees", "5000", "-h"},
             0,
             "Usage: bdtgen "},
        Call{"BdtgenVersion", "bdtgen", {"--version"}, 0, ""},
        Call{"BdtgenNoFolder", "bdtgen", {}, 2, "no output directory given"},
        Call{"BdtgenUnknownOption", "bdtgen", {"--bogus", "out"}, 2, "unknown option '--bogus'"},
        Call{"BdtgenValueOutOfRange",
             "bdtgen",
             {"--trees=1001", "out"},
             2,
             "--trees 1001: expected 0 to 1000"},
        Call{"BdtgenMissingValue", "bdtgen", {"out", "--seed"}, 2, "option '--seed' needs a value"},
        Call{"BdtgenAmbiguousPrefix",
             "bdtgen",
             {"--s=3", "out"},
             2,
             "option '--s' is ambiguous (--seed, --signal)"},
        Call{"NtpdumpHelp", "ntpdump", {"-h"}, 0, "Usage: ntpdump [OPTIONS] FILE [ID]\n"},
        Call{"NtpdumpVersion", "ntpdump", {"--version"}, 0, ""},
        Call{"NtpdumpNoFile", "ntpdump", {}, 2, "missing FILE"},
        Call{"NtpdumpFlagWithValue",
             "ntpdump",
             {"--hex=yes", "f.ntp", "10"},
             2,
             "option '--hex' takes no value"},
        Call{"NtpdumpRowsWithoutId",
             "ntpdump",
             {"-r", "1:2", "f.ntp"},
             2,
             "--format, --rows and --hex apply to rows: give an ntuple ID"},
        Call{"NtpsummaryHelp", "ntpsummary", {"-h"}, 0, "Usage: ntpsummary [OPTIONS] FILE"},
        Call{"NtpsummaryVersion", "ntpsummary", {"--version"}, 0, ""},
        Call{"NtpsummaryMissingValue",
             "ntpsummary",
             {"f.ntp", "--label"},
             2,
             "option '--label' needs a value"},
        Call{"NtpsummaryBadFormat",
             "ntpsummary",
             {"--form=xml", "f.ntp"},
             2,
             "unknown format 'xml' (text, csv or tsv)"},
        Call{
            "BdtscoreHelp", "bdtscore", {"-h"}, 0, "Usage: bdtscore [OPTIONS] MODEL [EVENTS...]\n"},
        Call{"BdtscoreVersion", "bdtscore", {"--version"}, 0, ""},
        Call{"BdtscoreNoModel", "bdtscore", {"--threads=2"}, 2, "missing MODEL (a treeindex.dat)"},
        Call{"BdtscoreBadThreads",
             "bdtscore",
             {"-j", "-1", "m.dat"},
             2,
             "invalid thread count '-1' (0 for every processor)"},
        Call{"BdtscoreBadTrees",
             "bdtscore",
             {"--trees=10,,20", "m.dat"},
             2,
             "invalid tree count '' in --trees '10,,20' (counts 0 or more, comma-separated)"},
        Call{"NtpplotHelp", "ntpplot", {"--help"}, 0, "Usage: ntpplot "},
        Call{"NtpplotVersion", "ntpplot", {"--version"}, 0, ""},
        Call{"NtpplotUnknownShort", "ntpplot", {"-q", "f.ntp"}, 2, "unknown option '-q'"},
        Call{"NtpplotNoFile", "ntpplot", {"-o", "figure"}, 2, "no FILE given"},
        Call{"NtpplotLabelsBeyondFiles",
             "ntpplot",
             {"-la", "-lb", "f.ntp"},
             2,
             "2 labels for 1 file"},
        Call{"BdtmodelHelp", "bdtmodel", {"--help"}, 0, "Usage: bdtmodel [--format csv|tsv] MODEL"},
        Call{"BdtmodelVersion", "bdtmodel", {"--version"}, 0, ""},
        Call{"BdtmodelNoModel", "bdtmodel", {"--format=csv"}, 2, "no model given"},
        Call{"BdtmodelBadFormat",
             "bdtmodel",
             {"--format", "xml", "m"},
             2,
             "--format xml: expected csv or tsv"},
        Call{"BdtmodelBadTree",
             "bdtmodel",
             {"--dot=0", "m"},
             2,
             "--dot 0: expected a tree number, 1 or more"},
        Call{"BdtmodelTwoViews",
             "bdtmodel",
             {"--dot=1", "--format=csv", "m"},
             2,
             "--format, --dot and --plot do not go together"},
        Call{"BdtconvertHelp", "bdtconvert", {"-h"}, 0, "Usage: bdtconvert --to xgboost MODEL"},
        Call{"BdtconvertVersion", "bdtconvert", {"--version"}, 0, ""},
        Call{"BdtconvertNoForm",
             "bdtconvert",
             {"m", "o.json"},
             2,
             "no output form given (--to xgboost)"},
        Call{"BdtconvertUnknownForm",
             "bdtconvert",
             {"-t", "onnx", "m", "o.json"},
             2,
             "--to onnx: the forms are: xgboost"},
        Call{"BdtconvertOneOperand",
             "bdtconvert",
             {"--to=xgboost", "m"},
             2,
             "expected MODEL and OUT.json, got 1 operands"}),
    [](const auto& p) { return std::string(p.param.name); });

// A help or version text that cannot be written is a failure, said once.
TEST(Programs, HelpToAFullOutputFails) {
  // bdteval is not in this list, so its help and version are only tested by the table above.
  for (const std::string program :
       {"bdtgen", "ntpdump", "ntpsummary", "ntpplot", "bdtmodel", "bdtconvert", "bdtscore"}) {
    // A plain continue, because GTEST_SKIP would leave the whole test and drop the programs that
    // come after this one.
    if (path_of(program).empty()) continue;
    for (const char* request : {"--help", "--version"}) {
      test::ScratchDir dir;
      // The words after the script become $0 and $1, here the program's path and the request, and
      // the quotes keep a path with spaces in one piece. Writes to /dev/full fail with "No space
      // left on device". exec puts the program in the shell's place, so the status seen is the
      // program's own.
      const test::ProgramResult r = test::run_program(
          {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", path_of(program), request},
          dir.path());
      EXPECT_EQ(r.status, 1) << program << " " << request;
      // The exact comparison allows neither a second message nor the pointer to --help, which
      // belongs to usage errors with status 2.
      EXPECT_EQ(r.err, program + ": write error: No space left on device\n")
          << program << " " << request;
    }
  }
}

}  // namespace
}  // namespace bdt
