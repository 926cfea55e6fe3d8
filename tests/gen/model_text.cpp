/*
 * Reads generated model and event texts back into numbers, and scores events with the result
 * independently of the generator. Both readers first cut the text into lines; the model is then
 * sliced by fixed columns, while event lines are split at blanks. Malformed numbers and texts
 * without a final line feed throw, so a damaged file cannot pass as a short one. The line and
 * field views point into the caller's text, which must outlive them, whereas the models and events
 * returned hold their own numbers.
 */
#include "model_text.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace bdt::gen::test {

// Empty lines are kept, which matters for the empty weights line of a model without trees. An
// empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start != text.size()) throw std::runtime_error("text does not end in a line feed");
  return lines;
}

// Both columns count from 1 and are included. A line that ends early gives what it has, or an
// empty field, which the number readers then refuse.
std::string_view columns(std::string_view line, int first, int last) {
  const auto begin = static_cast<std::size_t>(first - 1);
  if (begin >= line.size()) return {};
  std::string_view f = line.substr(begin, static_cast<std::size_t>(last - first + 1));
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  return f;
}

double to_real(std::string_view field) {
  double v = 0;
  const auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // The whole field must be used up. from_chars takes neither a leading blank nor a plus sign and
  // stops at a D exponent, so such fields throw.
  if (field.empty() || ec != std::errc() || p != field.data() + field.size())
    throw std::runtime_error("not a real: '" + std::string(field) + "'");
  return v;
}

long long to_int(std::string_view field) {
  long long v = 0;
  const auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (field.empty() || ec != std::errc() || p != field.data() + field.size())
    throw std::runtime_error("not an integer: '" + std::string(field) + "'");
  return v;
}

ReadModel read_model(std::string_view treeindex) {
  const auto lines = split_lines(treeindex);
  ReadModel m;
  const std::string_view header = lines.at(0);
  m.leaf_num = static_cast<int>(to_int(columns(header, 79, 88)));
  m.tree_num = static_cast<int>(to_int(columns(header, 90, 99)));
  m.purity_cut = to_real(columns(header, 123, 132));
  m.boost_mode = to_real(columns(header, 134, 143));

  const int weight_lines = m.tree_num > 0 ? (m.tree_num + 9) / 10 : 1;
  for (int n = 0; n < m.tree_num; ++n) {
    // Position on the line, 1 to 10. For n = 12, p is 3 on the second weights line, and the field
    // spans columns 28 to 39.
    const int p = n % 10 + 1;
    m.weights.push_back(
        to_real(columns(lines.at(static_cast<std::size_t>(1 + n / 10)), 13 * p - 11, 13 * p)));
  }
  for (int i = 0; i < m.tree_num * m.leaf_num; ++i) {
    const std::string_view line = lines.at(static_cast<std::size_t>(1 + weight_lines + i));
    Node nd;
    nd.purity_ge = to_real(columns(line, 2, 13));
    nd.purity_lt = to_real(columns(line, 15, 26));
    nd.next_ge = static_cast<int>(to_int(columns(line, 28, 39)));
    nd.next_lt = static_cast<int>(to_int(columns(line, 41, 52)));
    nd.cut_var = static_cast<int>(to_int(columns(line, 54, 65)));
    nd.cut_value = to_real(columns(line, 67, 78));
    m.nodes.push_back(nd);
  }
  return m;
}

ReadEvents read_events(std::string_view test) {
  const auto lines = split_lines(test);
  ReadEvents r;
  std::istringstream counts{std::string(lines.at(0))};
  counts >> r.nsig >> r.nbkgd;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> values;
    std::string_view rest = lines[i];
    while (!rest.empty()) {
      const auto blank = rest.find(' ');
      // Exactly one blank may separate values: a second one gives an empty field, on which to_real
      // throws.
      values.push_back(to_real(rest.substr(0, blank)));
      rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    r.events.push_back(std::move(values));
  }
  return r;
}

double score(const ReadModel& model, const std::vector<double>& event) {
  // Values are compared in single precision, as bdteval stores them.
  double total = 0;
  for (int t = 1; t <= model.tree_num; ++t) {
    int n = 1;
    int steps = 0;
    double purity = 0;
    do {
      // A walk without a cycle visits each of the tree's records at most once, so more steps than
      // records means that it loops.
      if (++steps > model.leaf_num) throw std::runtime_error("walk does not end");
      const Node& nd = model.node(t, n);
      const float x = static_cast<float>(event.at(static_cast<std::size_t>(nd.cut_var - 1)));
      // A value equal to the cut goes to the "ge" side.
      const bool below = x < static_cast<float>(nd.cut_value);
      purity = below ? nd.purity_lt : nd.purity_ge;
      // The loop ends when the record just reached has no successor. The purity used is the one
      // its parent held for that side, so the terminal record's own zeros are not read as a
      // purity.
      n = below ? nd.next_lt : nd.next_ge;
    } while (model.node(t, n).next_lt != 0);
    // The comparison is strict: a purity equal to the cut votes for background, subtracting the
    // tree's weight.
    const bool vote_signal = static_cast<float>(purity) > static_cast<float>(model.purity_cut);
    total += (vote_signal ? 1.0 : -1.0) * model.weights[static_cast<std::size_t>(t - 1)];
  }
  return total;
}

}  // namespace bdt::gen::test
