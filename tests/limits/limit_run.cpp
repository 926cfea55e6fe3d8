/*
 * Writes a model and its events as the two input files, runs the program on them, and reads back
 * the ntuples it wrote. Separately, expected_ntuples computes the same rows from the same structs,
 * parsing their texts with strtof, and expect_same_rows compares the two. The comparison is on
 * bits, so the order of additions and the places where a double is narrowed to float are part of
 * the result.
 */
#include "tests/limits/limit_run.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/support/scratch_dir.h"
#include "tools/ntpread/ntuple_file.h"

namespace bdt::test {
namespace {

// One field: a skipped column, then the text right-aligned in `width`.
void field(std::string& line, const std::string& text, size_t width) {
  // A text that fills the width exactly still fits, since the separating column is added on top. A
  // longer one would shift every later field of the line.
  if (text.size() > width) throw std::invalid_argument("\"" + text + "\" does not fit its field");
  line += ' ';
  line.append(width - text.size(), ' ');
  line += text;
}

// Accepts a text with a decimal point or with the letters of NaN and Inf. "2." passes, while "2"
// and "1e5" throw.
void real_field(std::string& line, const std::string& text, size_t width) {
  if (text.find_first_of(".NnIi") == std::string::npos)
    throw std::invalid_argument("\"" + text + "\" would be read with implied decimals");
  field(line, text, width);
}

float real(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// to_chars without a precision gives the fewest digits that read back to the same float. Negative
// zero keeps its sign as "-0", and a NaN keeps its sign bit too.
std::string shortest(float x) {
  if (std::isnan(x)) return std::signbit(x) ? "-NaN" : "NaN";
  if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, x).ptr;
  for (char* c = text; c != end; ++c)
    if (*c == 'e') *c = 'E';
  return std::string(text, end);
}

}  // namespace

std::string model_file(const ModelText& m) {
  std::string text;
  const std::string header[13] = {"0.00",
                                  "0.00",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  std::to_string(m.leaf_num),
                                  std::to_string(m.tree_num),
                                  "0.0",
                                  "0.5",
                                  m.purity_cut,
                                  "0.0"};
  // Fields 3 to 9 are integers, the others reals. Each takes 11 columns with its separator, so
  // field 9, tree_num, fills columns 90-99, the range the refusal messages quote.
  for (int j = 0; j < 13; ++j) {
    if (j >= 2 && j <= 8)
      field(text, header[j], 10);
    else
      real_field(text, header[j], 10);
  }
  text += '\n';
  // Ten weights go on a line, so 10 trees take one line and 1000 take a hundred. Node records
  // start right after them.
  for (size_t first = 0; first < m.weights.size(); first += 10) {
    for (size_t w = first; w < first + 10 && w < m.weights.size(); ++w)
      real_field(text, m.weights[w], 12);
    text += '\n';
  }
  if (m.weights.empty()) text += '\n';
  for (const auto& tree : m.trees) {
    for (const NodeText& n : tree) {
      real_field(text, n.purity_ge, 12);
      real_field(text, n.purity_lt, 12);
      field(text, std::to_string(n.next_ge), 12);
      field(text, std::to_string(n.next_lt), 12);
      field(text, std::to_string(n.cut_var), 12);
      real_field(text, n.cut_value, 12);
      text += '\n';
    }
  }
  return text;
}

std::string event_file(const Events& events) {
  std::string text = events.nsig + " " + events.nbkgd + "\n";
  for (const auto& values : events.values) {
    for (size_t v = 0; v < values.size();) {
      size_t run = 1;
      // Comparing bits lets equal NaNs form a run and keeps 0.0 apart from -0.0, which == would
      // get wrong both ways. An event of 52 equal values becomes one item such as "52*100".
      while (v + run < values.size() &&
             std::memcmp(&values[v + run], &values[v], sizeof(float)) == 0)
        ++run;
      if (v > 0) text += ' ';
      if (run > 1) text += std::to_string(run) + "*";
      text += shortest(values[v]);
      v += run;
    }
    text += '\n';
  }
  return text;
}

namespace {

// The parsed form of NodeText, built once per tree so that the walks do not convert text for every
// event.
struct Node {
  float purity_ge, purity_lt;
  int64_t next_ge, next_lt, cut_var;
  float cut_value;
};

}  // namespace

// Expects tree_num weights and trees, and branches that stay within the tree and reach a record
// with next_lt 0; nothing here checks this, and a looping tree would never return.
Ntuples expected_ntuples(const ModelText& m, const Events& events) {
  const auto nevt = static_cast<int64_t>(events.values.size());
  const auto nsig = static_cast<int32_t>(std::stoll(events.nsig));
  const auto nbkgd = static_cast<int32_t>(std::stoll(events.nbkgd));
  const float purity_cut = real(m.purity_cut);
  // Sized for the largest event block, not for the events read, because the threshold scan goes by
  // the header counts. With 12 events and counts 110000 and 0, the other 109,988 slots take part
  // with score 0. Counts adding up to more than 110,000 would index past the end.
  std::vector<float> score(110000, 0.0f);
  float alpha_sum = 0.0f;
  Ntuples out;
  for (int64_t t = 1; t <= m.tree_num; ++t) {
    std::vector<Node> tree;
    for (const NodeText& n : m.trees[static_cast<size_t>(t - 1)])
      tree.push_back({real(n.purity_ge), real(n.purity_lt), n.next_ge, n.next_lt, n.cut_var,
                      real(n.cut_value)});
    const float alpha = real(m.weights[static_cast<size_t>(t - 1)]);
    for (int64_t i = 0; i < nevt; ++i) {
      const auto& x = events.values[static_cast<size_t>(i)];
      int64_t n = 1;
      float p = 0.0f;
      do {
        const Node& node = tree[static_cast<size_t>(n - 1)];
        // A value equal to the cut goes the next_ge way, and so does any comparison with NaN,
        // because it is false.
        if (x[static_cast<size_t>(node.cut_var - 1)] < node.cut_value) {
          p = node.purity_lt;
          n = node.next_lt;
        } else {
          p = node.purity_ge;
          n = node.next_ge;
        }
      } while (tree[static_cast<size_t>(n - 1)].next_lt != 0);
      // The vote uses the purity of the last branch taken. A purity equal to the cut, or NaN,
      // votes -1.
      score[static_cast<size_t>(i)] += (p > purity_cut ? 1.0f : -1.0f) * alpha;
    }
    alpha_sum += alpha;
    // Rows are written after trees 10, 20 and so on; a model of 15 trees gets a single scan.
    if (t % 10 != 0) continue;

    const float ntree = static_cast<float>(t);
    const float factor = alpha_sum / ntree;
    const int64_t counted = int64_t{nsig} + nbkgd;
    for (int64_t j = 0; j <= t; ++j) {
      // The thresholds climb from 0 to about the sum of the weights in t steps. With t = 10 and a
      // sum of 5, factor is 0.5 and the 11 thresholds are 0, 0.5, ... 5.
      const double threshold = static_cast<double>(j) * static_cast<double>(factor);
      int64_t selected = 0, signal_selected = 0;
      // The sum is taken in 64 bits, so two large counts cannot overflow it. A sum of zero or less
      // selects nothing.
      for (int64_t i = 1; i <= counted; ++i) {
        if (static_cast<double>(score[static_cast<size_t>(i - 1)]) >= threshold) {
          ++selected;
          // Signal is decided by position alone: the first nsig events are signal.
          if (i <= nsig) ++signal_selected;
        }
      }
      const double nsel = static_cast<double>(selected),
                   nsig_sel = static_cast<double>(signal_selected);
      // Zero counts or an empty selection are not special cases: 0 divided by 0 gives NaN, which
      // the row keeps. The ratio is built from the already narrowed eff and bkgd_frac; staying in
      // double could change its last bits.
      const float eff = static_cast<float>(nsig_sel * 100.0 / nsig);
      const float purity = static_cast<float>(nsig_sel * 100.0 / nsel);
      const float bkgd_frac = static_cast<float>((nsel - nsig_sel) / nbkgd);
      const float ratio = static_cast<float>(double{bkgd_frac} * 10000.0 / double{eff});
      out.performance.push_back({ntree, eff, purity, ratio});
    }
    for (int64_t i = 1; i <= nevt; ++i) {
      const auto& x = events.values[static_cast<size_t>(i - 1)];
      // Values 50 to 52 of the event go into the row. Unlike the scan, this loop covers the events
      // read, whatever the counts say.
      out.probability.push_back({ntree, x[49], x[50], x[51], score[static_cast<size_t>(i - 1)],
                                 i <= nsig ? 1.0f : -1.0f});
    }
  }
  return out;
}

Ntuples ntuples_in(const std::string& path) {
  const auto file = ntp::NtupleFile::open(path);
  Ntuples out;
  auto read = [&](int32_t id, auto& rows) {
    const ntp::NtupleInfo* info = file.find(id);
    if (!info) throw std::runtime_error("no ntuple " + std::to_string(id));
    auto reader = file.rows(*info);
    for (auto row = reader.next(); !row.empty(); row = reader.next()) {
      auto& r = rows.emplace_back();
      // The widths must agree before the raw copy below, which takes as many bytes as the array
      // holds.
      if (row.size() != r.size()) throw std::runtime_error("wrong row width");
      std::memcpy(r.data(), row.data(), sizeof r);
    }
  };
  read(10, out.performance);
  read(12, out.probability);
  return out;
}

namespace {

template <typename Row>
void compare(const char* name, const std::vector<Row>& got, const std::vector<Row>& want) {
  // A failed assertion leaves only this function, so the other ntuple is still compared.
  ASSERT_EQ(got.size(), want.size()) << "rows of ntuple " << name;
  int shown = 0;
  // The limit is tested between rows, so a row with several differences is reported whole and the
  // total can pass five.
  for (size_t r = 0; r < got.size() && shown < 5; ++r) {
    for (size_t c = 0; c < got[r].size(); ++c) {
      const float a = got[r][c], b = want[r][c];
      if ((std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0) continue;
      ADD_FAILURE() << "ntuple " << name << " row " << r + 1 << " column " << c + 1 << ": " << a
                    << ", expected " << b;
      ++shown;
    }
  }
}

}  // namespace

void expect_same_rows(const Ntuples& got, const Ntuples& want) {
  compare("10", got.performance, want.performance);
  compare("12", got.probability, want.probability);
}

int efficiency_lines(const std::string& out) {
  const std::string label = "\n tree#/eff/purity/err_ratio (%)=";
  int lines = 0;
  // The label starts with a newline, so it matches only at the start of a line, and not on the
  // very first line of the output.
  for (size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1)) ++lines;
  return lines;
}

LimitRun run_on(const std::string& model, const std::string& events) {
  ScratchDir dir;
  dir.write("treeindex.dat", model);
  dir.write("test.dat", events);
  LimitRun run{run_program({BDTEVAL_BIN}, dir.path()), {}};
  // The ntuples are read while the scratch folder is still in scope. A refused run is not an error
  // here, and callers check the status themselves.
  if (run.result.status == 0) run.ntuples = ntuples_in(dir.file("trelvander.ntp"));
  return run;
}

}  // namespace bdt::test
