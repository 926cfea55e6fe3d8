// The GNU-style reading of command lines shared by the tools: a table of
// command lines, each with what it must come to.
#include "tools/cli/gnu_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace bdt::cli {
namespace {

// Options of a tool like ntpdump: two with a value, one flag sharing its
// first letters with --help.
constexpr OptionDef kOptions[] = {{"rows", 'r', true}, {"format", 'f', true}, {"hex", 'x', false}};

// The parse written out: "help", "version", or the options as name=value
// and the operands in brackets, or "error: MESSAGE".
std::string outcome(const std::vector<std::string>& args) {
  // A help or version request is answered before options and operands are looked at, so a row
  // expecting "help" says nothing about what else was parsed.
  try {
    const CommandLine cl = parse(args, kOptions);
    if (cl.request == CommandLine::Request::help) return "help";
    if (cl.request == CommandLine::Request::version) return "version";
    std::string out;
    // Options come first and operands after them, each in the order given, so how the two were
    // interleaved is lost: f.ntp -x 12 reads "hex= [f.ntp] [12]". A flag has an empty value and
    // shows as "hex=".
    for (const GivenOption& o : cl.options) out += std::string(o.name) + "=" + o.value + " ";
    for (const std::string& operand : cl.operands) out += "[" + operand + "] ";
    // Drops the space after the last item. The check matters because pop_back on an empty string
    // is undefined, and a command line with no words leaves out empty.
    if (!out.empty()) out.pop_back();
    return out;
  } catch (const UsageError& e) { return "error: " + e.message; }
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for a failed case
// instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GnuOptions : public ::testing::TestWithParam<Case> {};

TEST_P(GnuOptions, ComeToTheirMeaning) { EXPECT_EQ(outcome(GetParam().args), GetParam().outcome); }

// The help and version options are not in kOptions, yet they take part in prefix matching: --he
// fits both --hex and --help, while --ro fits only --rows. An option that needs a value takes the
// next word whatever it looks like, so --rows --help is no request for help. In a cluster the
// first letter with a value takes the rest: -xr1:5 is -x, then -r with 1:5. A help request wins
// over errors on either side of it. Row names become test names, so they must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, GnuOptions,
    ::testing::Values(
        Case{"LongWithEquals", {"--rows=2:3", "f.ntp"}, "rows=2:3 [f.ntp]"},
        Case{"LongThenValue", {"--rows", "2:3", "f.ntp"}, "rows=2:3 [f.ntp]"},
        Case{"EmptyValueAfterEquals", {"--format=", "f"}, "format= [f]"},
        Case{"ShortAttached", {"-r2:3"}, "rows=2:3"},
        Case{"ShortThenValue", {"-r", "2:3"}, "rows=2:3"},
        Case{"ClusterEndingInAValue", {"-xr", "1:5"}, "hex= rows=1:5"},
        Case{"ClusterWithAttachedValue", {"-xr1:5"}, "hex= rows=1:5"},
        Case{"ValueLooksLikeAnOption", {"--rows", "--help"}, "rows=--help"},
        Case{"UnambiguousPrefix", {"--ro=4", "--fo", "tsv"}, "rows=4 format=tsv"},
        Case{"OperandsBetweenOptions", {"f.ntp", "-x", "12"}, "hex= [f.ntp] [12]"},
        Case{"DashDashEndsOptions", {"--", "-h", "--rows"}, "[-h] [--rows]"},
        Case{"LoneDashIsAnOperand", {"-", "-x"}, "hex= [-]"},
        Case{"OrderKept", {"-f", "csv", "--format", "tsv"}, "format=csv format=tsv"},
        Case{"ShortHelp", {"f.ntp", "-h"}, "help"}, Case{"HelpInACluster", {"-xh"}, "help"},
        Case{"HelpWinsOverAnError", {"--bogus", "--help", "--rows"}, "help"},
        Case{"FirstRequestWins", {"--version", "-h"}, "version"},
        Case{"PrefixOfVersion", {"--vers"}, "version"},
        Case{"UnknownLong", {"--bogus", "f"}, "error: unknown option '--bogus'"},
        Case{"UnknownShort", {"-q"}, "error: unknown option '-q'"},
        Case{"UnknownInACluster", {"-xq"}, "error: unknown option '-q'"},
        Case{"Ambiguous", {"--he"}, "error: option '--he' is ambiguous (--hex, --help)"},
        Case{"FlagGivenAValue", {"--hex=1"}, "error: option '--hex' takes no value"},
        Case{"MissingValue", {"f", "--rows"}, "error: option '--rows' needs a value"},
        Case{"MissingShortValue", {"-r"}, "error: option '-r' needs a value"},
        Case{"FirstErrorReported", {"-q", "--bogus"}, "error: unknown option '-q'"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::cli
