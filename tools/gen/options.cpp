#include "tools/gen/options.h"

#include <charconv>
#include <optional>
#include <vector>

#include "tools/cli/gnu_options.h"
#include "tools/gen/model.h"

namespace bdt::gen {

namespace {

template <typename T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

CommandLine fail(std::string message) {
  CommandLine c;
  c.action = CommandLine::Action::usage_error;
  c.error = std::move(message);
  return c;
}

constexpr bdt::cli::OptionDef kOptions[] = {
    {"seed", 0, true},           {"trees", 0, true},      {"nodes", 0, true},
    {"signal", 0, true},         {"background", 0, true}, {"purity-cut", 0, true},
    {"epsilon-boost", 0, false}, {"force", 0, false},
};

}  // namespace

std::string usage_text() {
  return "Usage: bdtgen [OPTIONS] OUTDIR\n"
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
         "      --force           replace a treeindex.dat or test.dat already in OUTDIR\n"
         "  -h, --help            show this help and exit\n"
         "      --version         show the version and exit\n"
         "\n"
         "Exit status: 0 success, 1 the files could not be written, 2 usage error.\n";
}

CommandLine parse_command_line(std::span<const std::string_view> args) {
  const std::vector<std::string> words(args.begin(), args.end());
  bdt::cli::CommandLine parsed;
  try {
    parsed = bdt::cli::parse(words, kOptions);
  } catch (const bdt::cli::UsageError& e) { return fail(e.message); }
  CommandLine c;
  if (parsed.request == bdt::cli::CommandLine::Request::help) {
    c.action = CommandLine::Action::help;
    return c;
  }
  if (parsed.request == bdt::cli::CommandLine::Request::version) {
    c.action = CommandLine::Action::version;
    return c;
  }
  c.action = CommandLine::Action::run;

  for (const bdt::cli::GivenOption& o : parsed.options) {
    const std::string what = o.spelled + " " + o.value;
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
    } else if (o.name == "seed") {
      const auto n = parse_number<std::uint64_t>(o.value);
      if (!n) return fail(what + ": expected a non-negative integer");
      c.options.seed = *n;
    } else if (o.name == "trees") {
      if (!count(0, kMaxTrees, c.options.trees)) return fail(what + ": expected 0 to 1000");
    } else if (o.name == "nodes") {
      if (!count(3, kMaxNodes, c.options.nodes)) return fail(what + ": expected 3 to 89");
    } else if (o.name == "signal") {
      if (!count(0, kMaxEvents, c.options.signal)) return fail(what + ": expected 0 to 110000");
    } else if (o.name == "background") {
      if (!count(0, kMaxEvents, c.options.background)) return fail(what + ": expected 0 to 110000");
    } else if (o.name == "purity-cut") {
      const auto x = parse_number<double>(o.value);
      if (!x || !(*x >= 0.0 && *x <= 1.0)) return fail(what + ": expected a number from 0 to 1");
      c.options.purity_cut = *x;
    }
  }

  if (parsed.operands.empty()) return fail("no output directory given");
  if (parsed.operands.size() > 1)
    return fail("more than one output directory given ('" + parsed.operands[1] + "')");
  c.outdir = parsed.operands[0];
  if (c.outdir.empty()) return fail("the output directory name is empty");
  if (c.options.signal + c.options.background > kMaxEvents)
    return fail("signal + background events exceed 110000");
  return c;
}

}  // namespace bdt::gen
