/*
 * Turns the parsed command line into checked Options, an output folder and the force flag, and
 * holds the option table and help text that describe the program. Options are taken in the order
 * given, so a repeated one overrides the earlier value. Conditions that involve the operands or
 * two options together are tested after the loop, once the values are final. Bad input leaves
 * through fail as a UsageError, so a returned CommandLine has passed the range checks.
 */
#include "tools/gen/options.h"

#include <charconv>
#include <optional>
#include <vector>

#include "tools/gen/model.h"

namespace bdt::gen {

namespace {

template <typename T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number. from_chars takes no leading blank or plus, so " 5" and "+5"
  // fail, as do "5x" and a value too large for T.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Being noreturn, it lets callers use an optional or pointer right after the check that calls it.
[[noreturn]] void fail(std::string message) { throw cli::UsageError{std::move(message)}; }

// An entry takes effect only with a matching branch in read_command_line, which passes over names
// it does not know. The last field is true for just those options whose value is read there.
constexpr cli::OptionDef kOptions[] = {
    {"seed", 0, true},           {"trees", 0, true},
    {"nodes", 0, true},          {"signal", 0, true},
    {"background", 0, true},     {"purity-cut", 0, true},
    {"epsilon-boost", 0, false}, {"force", 0, false},
    {"number-form", 0, true},    {"exponent-letter", 0, true},
    {"plus-sign", 0, false},
};

struct FormName {
  std::string_view name;
  NumberForm form;
};
// These names also appear in the help text and in the number-form error message; change all three
// together.
constexpr FormName kForms[] = {{"shortest", NumberForm::shortest},
                               {"e", NumberForm::e},
                               {"list", NumberForm::list},
                               {"g9", NumberForm::g9},
                               {"g6", NumberForm::g6},
                               {"f", NumberForm::f}};

// Limits and defaults are repeated here as plain text. They have to follow kMaxTrees, kMaxNodes,
// kMaxEvents and the initial values in Options by hand.
constexpr std::string_view kUsage =
    "Usage: bdtgen [OPTIONS] OUTDIR\n"
    "Write OUTDIR/treeindex.dat and OUTDIR/test.dat, a model trained on a private\n"
    "sample and a test sample for bdteval; equal options give equal files.\n"
    "OUTDIR is created if it does not exist, but not its parent folders.\n"
    "\n"
    "      --seed=N          random seed (default 1)\n"
    "      --trees=N         trees in the model, 0..1000 (default 100)\n"
    "      --nodes=N         node records per tree, 3..89 (default 89)\n"
    "      --signal=N        signal events (default 1000)\n"
    "      --background=N    background events (default 1000);\n"
    "                        signal + background <= 110000\n"
    "      --purity-cut=X    vote threshold, 0..1 (default 0.5)\n"
    "      --epsilon-boost   epsilon boosting (boost_mode -1.0) instead of adaboost\n"
    "      --number-form=F   how test.dat's values are written, as other programs\n"
    "                        write them (each rounded to 6 significant digits first):\n"
    "                          shortest  shortest text, blank-separated (default)\n"
    "                          e         Fortran (52(1X,1PE11.4)): 2.5296E+00\n"
    "                          list      gfortran list-directed REAL, 17 columns\n"
    "                          g9        C %.9g: 2.52959991\n"
    "                          g6        C %.6g: 2.5296\n"
    "                          f         Fortran (52F10.4): '    2.5296'\n"
    "      --exponent-letter=L  E, e, D or d in place of the form's exponent letter\n"
    "      --plus-sign       write '+' before values that are not negative\n"
    "      --force           replace a treeindex.dat or test.dat already in OUTDIR\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 the files could not be written, 2 usage error.\n";

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this file.
const cli::Program kProgram{"bdtgen", kUsage, kOptions};

CommandLine read_command_line(const cli::CommandLine& parsed) {
  CommandLine c;
  for (const cli::GivenOption& o : parsed.options) {
    const std::string what = o.spelled + " " + o.value;
    // Leaves target untouched and returns false on a bad value, so each caller can name its own
    // range in the message.
    auto count = [&](int low, int high, int& target) -> bool {
      const auto n = parse_number<int>(o.value);
      if (!n || *n < low || *n > high) return false;
      target = *n;
      return true;
    };
    if (o.name == "epsilon-boost") {
      c.options.epsilon_boost = true;
    } else if (o.name == "force") {
      c.force = true;
    } else if (o.name == "plus-sign") {
      c.options.number_style.plus_sign = true;
    } else if (o.name == "number-form") {
      const FormName* found = nullptr;
      for (const FormName& f : kForms)
        if (f.name == o.value) found = &f;
      if (!found) fail(what + ": expected shortest, e, list, g9, g6 or f");
      c.options.number_style.form = found->form;
    } else if (o.name == "exponent-letter") {
      // The size test comes first, so an empty value never reaches the index.
      if (o.value.size() != 1 ||
          std::string_view("EeDd").find(o.value[0]) == std::string_view::npos)
        fail(what + ": expected E, e, D or d");
      c.options.number_style.exponent_letter = o.value[0];
    } else if (o.name == "seed") {
      // Parsed as unsigned, so "-1" is refused rather than wrapped to a huge seed.
      const auto n = parse_number<std::uint64_t>(o.value);
      if (!n) fail(what + ": expected a non-negative integer");
      c.options.seed = *n;
    } else if (o.name == "trees") {
      if (!count(0, kMaxTrees, c.options.trees)) fail(what + ": expected 0 to 1000");
    } else if (o.name == "nodes") {
      // Three records are a root and its two daughters, the smallest tree with a split. An even
      // number leaves the last record unused, since splits add records in pairs.
      if (!count(3, kMaxNodes, c.options.nodes)) fail(what + ": expected 3 to 89");
    } else if (o.name == "signal") {
      if (!count(0, kMaxEvents, c.options.signal)) fail(what + ": expected 0 to 110000");
    } else if (o.name == "background") {
      if (!count(0, kMaxEvents, c.options.background)) fail(what + ": expected 0 to 110000");
    } else if (o.name == "purity-cut") {
      const auto x = parse_number<double>(o.value);
      // Written as a negated range test because from_chars accepts "nan", which fails both
      // comparisons and is thereby refused.
      if (!x || !(*x >= 0.0 && *x <= 1.0)) fail(what + ": expected a number from 0 to 1");
      c.options.purity_cut = *x;
    }
  }

  if (parsed.operands.empty()) fail("no output directory given");
  if (parsed.operands.size() > 1)
    fail("more than one output directory given ('" + parsed.operands[1] + "')");
  c.outdir = parsed.operands[0];
  if (c.outdir.empty()) fail("the output directory name is empty");
  // Each count is at most 110000, so the sum cannot overflow an int. Defaults count too:
  // --signal=109500 alone fails, as the default background brings it to 110500.
  if (c.options.signal + c.options.background > kMaxEvents)
    fail("signal + background events exceed 110000");
  return c;
}

}  // namespace bdt::gen
