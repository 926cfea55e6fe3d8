/*
 * Defines the tool's options and help text and turns an already parsed command line into checked
 * Options. The generic parser has resolved names and attached values before read_options runs;
 * here the values are validated, then the combination of options, then the operand count. The
 * first violation leaves by exception, so a returned Options holds one model and at most one
 * output mode.
 */
#include "tools/bdtmodel/options.h"

#include <charconv>

namespace bdt::modelview {
namespace {

// An option needs an entry here, its lines in kUsage and a branch in read_options.
constexpr cli::OptionDef kOptions[] = {{"format", 0, true}, {"dot", 0, true}, {"plot", 0, true}};

constexpr std::string_view kUsage =
    "Usage: bdtmodel [--format csv|tsv] MODEL\n"
    "       bdtmodel --dot T MODEL\n"
    "       bdtmodel --plot PREFIX MODEL\n"
    "What is inside the tree model MODEL (a treeindex.dat): its trees and node\n"
    "records, the records a walk can reach and those it cannot, how deep the walks\n"
    "end, the splits per variable and the splits weighted by the trees' weights,\n"
    "the variables never used, the weight sum and the first, last, lowest and\n"
    "highest weight.\n"
    "\n"
    "      --format=FORMAT   csv or tsv: one table (quantity, index, value) for scripts\n"
    "      --dot=T           write tree T (1-based) as a Graphviz digraph instead:\n"
    "                        each split with its variable, cut and the purities of its\n"
    "                        two branches, the leaves coloured by their vote\n"
    "                        (bdtmodel --dot 1 treeindex.dat | dot -Tpng -o tree1.png)\n"
    "      --plot=PREFIX     draw the variables' importance ranking instead, into\n"
    "                        PREFIX.png and PREFIX.svg\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 the model cannot be read, 2 usage error.\n";

[[noreturn]] void fail(std::string message) { throw cli::UsageError{std::move(message)}; }

}  // namespace

// Program keeps views of the text and the table, which therefore have static storage.
const cli::Program kProgram{"bdtmodel", kUsage, kOptions};

Options read_options(const cli::CommandLine& parsed) {
  Options o;
  // The name is the definition's full one even when the user typed an abbreviation. A repeated
  // option overwrites the earlier value, so --dot 1 --dot 2 selects tree 2.
  for (const cli::GivenOption& g : parsed.options) {
    if (g.name == "format") {
      if (g.value == "csv") {
        o.format = text::TableFormat::csv;
      } else if (g.value == "tsv") {
        o.format = text::TableFormat::tsv;
      } else {
        fail(g.spelled + " " + g.value + ": expected csv or tsv");
      }
    } else if (g.name == "dot") {
      int32_t t = 0;
      const auto [end, ec] = std::from_chars(g.value.data(), g.value.data() + g.value.size(), t);
      // Comparing end with the end of the text rejects trailing characters, as in 3x; ec catches
      // text that is no number or overflows int32_t. The upper limit depends on the model and is
      // checked in tree_dot.
      if (g.value.empty() || ec != std::errc() || end != g.value.data() + g.value.size() || t < 1)
        fail(g.spelled + " " + g.value + ": expected a tree number, 1 or more");
      o.dot_tree = t;
    } else if (g.name == "plot") {
      if (g.value.empty()) fail(g.spelled + ": expected a file name prefix");
      o.plot_prefix = g.value;
    }
  }
  // Counts the kinds of option present, not how often they were given, so repeating one of them is
  // accepted.
  if (int{o.format.has_value()} + int{o.dot_tree.has_value()} + int{o.plot_prefix.has_value()} > 1)
    fail("--format, --dot and --plot do not go together");
  if (parsed.operands.empty()) fail("no model given");
  if (parsed.operands.size() > 1) fail("more than one model given ('" + parsed.operands[1] + "')");
  o.model = parsed.operands[0];
  return o;
}

}  // namespace bdt::modelview
