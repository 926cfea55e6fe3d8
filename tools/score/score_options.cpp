/*
 * Turns the parsed command line into a ScoreOptions: the given options are checked and stored in
 * turn, then the operands are split into the model and the event files. Bad values end in a
 * cli::UsageError, and no file is opened here. Whether a tree count exceeds the model's trees is
 * therefore left to the caller, which has loaded the model.
 */
#include "tools/score/score_options.h"

#include <charconv>
#include <string_view>

#include "tools/cli/usage_error.h"

namespace bdt::score {
namespace {

constexpr std::string_view kUsage =
    "Usage: bdtscore [OPTIONS] MODEL [EVENTS...]\n"
    "Score events with the tree model MODEL (a treeindex.dat) as bdteval scores them, bit\n"
    "for bit: one row per event, its position in its file and its score after each tree\n"
    "count asked for. EVENTS are event files in the free format of test.dat, any number\n"
    "of events; none or - reads standard input.\n"
    "\n"
    "  -t, --trees=LIST       tree counts to score after, comma-separated (e.g.\n"
    "                         10,50,100; default: all the trees of the model)\n"
    "  -j, --threads=N        threads to score with (default 0: every processor)\n"
    "  -f, --format=FORMAT    csv (default), tsv, or npy: a NumPy structured array\n"
    "                         (fields event, score_T...), standard output then a file\n"
    "      --no-counts        the event files hold events only, without the line of\n"
    "                         the signal and background counts\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Columns: file (when more than one event file is given), event (1-based in its\n"
    "file), score_T for each tree count T. Scores are the shortest decimals that\n"
    "read back to the same float; NaN is written as nan, infinities as inf and -inf.\n"
    "Exit status: 0 success, 1 a model or event file refused (the message names the\n"
    "file, line and field), 2 usage error.\n";

// Long name, short letter (0 for none) and whether the option takes a value. A name here needs its
// branch in read_options and its line in kUsage.
constexpr cli::OptionDef kOptions[] = {
    {"trees", 't', true},
    {"threads", 'j', true},
    {"format", 'f', true},
    {"no-counts", 0, false},
};

// The whole text has to be one number that fits Int. Blanks and a leading plus give nullopt, but a
// minus sign parses, so callers check the range themselves.
template <typename Int>
std::optional<Int> integer(std::string_view text) {
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // For "10x" from_chars succeeds with 10 and stops at the x; only the comparison of end refuses
  // it. Overflow shows in ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Order and duplicates are kept, as each entry becomes one score column. "10,50" is cut at index
// 2, then read from 3 to the end.
std::vector<int32_t> tree_list(const std::string& list) {
  std::vector<int32_t> trees;
  size_t at = 0;
  for (;;) {
    const size_t comma = list.find(',', at);
    const std::string_view item(list.data() + at,
                                (comma == std::string::npos ? list.size() : comma) - at);
    // An empty item fails here too, so "10,", ",10" and an empty list are all refused.
    const auto t = integer<int32_t>(item);
    if (!t || *t < 0)
      throw cli::UsageError{"invalid tree count '" + std::string(item) + "' in --trees '" + list +
                            "' (counts 0 or more, comma-separated)"};
    trees.push_back(*t);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return trees;
}

}  // namespace

const cli::Program kProgram{"bdtscore", kUsage, kOptions};

ScoreOptions read_options(const cli::CommandLine& parsed) {
  ScoreOptions options;
  for (const cli::GivenOption& o : parsed.options) {
    if (o.name == "trees") {
      // A repeated option replaces the earlier value: lists 10 and then 50 leave just 50.
      options.trees = tree_list(o.value);
    } else if (o.name == "threads") {
      const auto n = integer<int>(o.value);
      if (!n || *n < 0)
        throw cli::UsageError{"invalid thread count '" + o.value + "' (0 for every processor)"};
      options.threads = *n;
    } else if (o.name == "format") {
      if (o.value == "csv")
        options.format = OutputFormat::csv;
      else if (o.value == "tsv")
        options.format = OutputFormat::tsv;
      else if (o.value == "npy")
        options.format = OutputFormat::npy;
      else
        throw cli::UsageError{"unknown format '" + o.value + "' (csv, tsv or npy)"};
    } else if (o.name == "no-counts") {
      options.counts = false;
    }
  }
  if (parsed.operands.empty()) throw cli::UsageError{"missing MODEL (a treeindex.dat)"};
  options.model = parsed.operands[0];
  // The check above makes begin() + 1 valid; with MODEL alone the range is empty and "-" takes its
  // place.
  options.events.assign(parsed.operands.begin() + 1, parsed.operands.end());
  if (options.events.empty()) options.events.push_back("-");
  return options;
}

}  // namespace bdt::score
