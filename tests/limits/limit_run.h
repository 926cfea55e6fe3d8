// Models and event files written field by field, a straightforward
// recomputation of what a run must put in its ntuples, and the rows the
// run did put there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace bdt::test {

// Real fields are text, so a test can write NaN or Infinity; every one
// carries a decimal point or is such a word (no implied decimals).
struct NodeText {
  std::string purity_ge = "0.75", purity_lt = "0.25";
  int64_t next_ge = 0, next_lt = 0, cut_var = 1;
  std::string cut_value = "0.";
};

struct ModelText {
  int64_t leaf_num = 0, tree_num = 0;
  std::string purity_cut = "0.5";
  std::vector<std::string> weights;          // tree_num of them
  std::vector<std::vector<NodeText>> trees;  // tree_num trees of leaf_num records
};

std::string model_file(const ModelText& model);

struct Events {
  std::string nsig, nbkgd;  // the header counts as written
  std::vector<std::array<float, 52>> values;
};

// Each value as the shortest text that reads back to it; runs of equal
// values as r*c.
std::string event_file(const Events& events);

using Row10 = std::array<float, 4>;
using Row12 = std::array<float, 6>;

struct Ntuples {
  std::vector<Row10> performance;  // ntuple 10
  std::vector<Row12> probability;  // ntuple 12
};

// What the run must write, computed from the texts as the rules state them:
// walk, vote, running scores, and the threshold scan after every tenth tree.
Ntuples expected_ntuples(const ModelText& model, const Events& events);

// Throws if the file cannot be read.
Ntuples ntuples_in(const std::string& path);

// Same values bit for bit, except that any NaN matches any NaN. Reports the
// first few differences.
void expect_same_rows(const Ntuples& got, const Ntuples& want);

// Lines of `out` starting with " tree#/eff/purity/err_ratio (%)=".
int efficiency_lines(const std::string& out);

// bdteval run in a scratch folder holding the two files.
struct LimitRun {
  ProgramResult result;
  Ntuples ntuples;  // empty unless the run ended with status 0
};
LimitRun run_on(const std::string& model, const std::string& events);

}  // namespace bdt::test
