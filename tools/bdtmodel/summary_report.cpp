/*
 * Renders one ModelSummary in two ways. The text ranks the variables, rounds their weighted counts
 * and leaves out unused ones from the ranking, while the table keeps the variables in numeric
 * order, zeros included, with enough digits to restore the doubles. Both build a string and leave
 * the writing to the caller.
 */
#include "tools/bdtmodel/summary_report.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <numeric>
#include <vector>

#include "tools/text/value_format.h"

namespace bdt::modelview {
namespace {

// The formatter works on the float's bit pattern, and its result gives the length of the string,
// so the buffer needs no terminator. Weights take this overload and are not widened to double
// first, which would show digits a float does not hold.
std::string real(float x) {
  char buffer[text::kMaxValueChars];
  return std::string(buffer, text::format_decimal(buffer, std::bit_cast<uint32_t>(x)));
}

// 17 significant digits let a reader recover the same double. The longest finite result, with sign
// and three-digit exponent, has 24 characters and fits the buffer.
std::string real(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

// Text wider than the column is kept whole: the line loses its alignment, not its digits.
std::string padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Variables ranked by weighted split count, then split count, then number.
std::vector<int> ranked_variables(const ModelSummary& s) {
  std::vector<int> order(kVariables);
  std::iota(order.begin(), order.end(), 0);
  // The order starts ascending and the sort is stable, which is what settles full ties by variable
  // number.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (s.weighted_splits[ua] != s.weighted_splits[ub])
      return s.weighted_splits[ua] > s.weighted_splits[ub];
    return s.splits[ua] > s.splits[ub];
  });
  return order;
}

}  // namespace

std::string summary_text(const std::string& name, const ModelSummary& s) {
  std::string out = name + ": " + std::to_string(s.trees) + " trees of " +
                    std::to_string(s.records_per_tree) + " node records\n";
  out += "node records: " + std::to_string(s.records) + "; reachable " +
         std::to_string(s.reachable_records) + " (" + std::to_string(s.split_records) + " split, " +
         std::to_string(s.terminal_records) + " terminal), unreachable " +
         std::to_string(s.unreachable_records) + "\n";
  out += "walk ends by depth:";
  // Skipped depths make the index useless for placing commas, so this remembers whether an entry
  // was written. Counts 0, 1, 2 give " 1: 1, 2: 2".
  bool any = false;
  for (size_t d = 0; d < s.walk_ends_by_depth.size(); ++d) {
    if (s.walk_ends_by_depth[d] == 0) continue;
    out += (any ? ", " : " ") + std::to_string(d) + ": " + std::to_string(s.walk_ends_by_depth[d]);
    any = true;
  }
  out += any ? "\n" : " none\n";
  out += "weights: sum " + real(s.weight_sum) + ", first " + real(s.weight_first) + ", last " +
         real(s.weight_last) + ", min " + real(s.weight_min) + ", max " + real(s.weight_max) + "\n";
  out += "variable  splits  weighted splits\n";
  for (const int v : ranked_variables(s)) {
    const size_t i = static_cast<size_t>(v);
    if (s.splits[i] == 0) continue;
    char weighted[32];
    std::snprintf(weighted, sizeof weighted, "%.6g", s.weighted_splits[i]);
    // The widths 8, 8 and 17 match the heading, whose second and third columns include their two
    // leading spaces.
    out += padded(std::to_string(v + 1), 8) + padded(std::to_string(s.splits[i]), 8) +
           padded(weighted, 17) + "\n";
  }
  out += "never used:";
  for (size_t i = 0; i < s.unused_variables.size(); ++i)
    out += (i ? ", " : " ") + std::to_string(s.unused_variables[i]);
  out += s.unused_variables.empty() ? " none\n" : "\n";
  return out;
}

std::string summary_table(const ModelSummary& s, text::TableFormat format) {
  std::string out =
      text::table_line(std::vector<std::string>{"quantity", "index", "value"}, format);
  // Quantities with a single value pass an empty index, which keeps three columns in all rows.
  auto row = [&](const std::string& quantity, const std::string& index, const std::string& value) {
    out += text::table_line(std::vector<std::string>{quantity, index, value}, format);
  };
  row("trees", "", std::to_string(s.trees));
  row("records_per_tree", "", std::to_string(s.records_per_tree));
  row("records", "", std::to_string(s.records));
  row("reachable_records", "", std::to_string(s.reachable_records));
  row("split_records", "", std::to_string(s.split_records));
  row("terminal_records", "", std::to_string(s.terminal_records));
  row("unreachable_records", "", std::to_string(s.unreachable_records));
  // Depths where no walk ends get no row, so a script has to take a missing depth as zero.
  for (size_t d = 0; d < s.walk_ends_by_depth.size(); ++d)
    if (s.walk_ends_by_depth[d] != 0)
      row("walk_ends_at_depth", std::to_string(d), std::to_string(s.walk_ends_by_depth[d]));
  row("weight_sum", "", real(s.weight_sum));
  row("weight_first", "", real(s.weight_first));
  row("weight_last", "", real(s.weight_last));
  row("weight_min", "", real(s.weight_min));
  row("weight_max", "", real(s.weight_max));
  // Unused variables get their rows too, so these rows number two per variable for any model.
  for (size_t v = 0; v < static_cast<size_t>(kVariables); ++v) {
    row("splits", std::to_string(v + 1), std::to_string(s.splits[v]));
    row("weighted_splits", std::to_string(v + 1), real(s.weighted_splits[v]));
  }
  return out;
}

}  // namespace bdt::modelview
