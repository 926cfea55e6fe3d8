#pragma once
// Test-side reader of generated files. It takes every field from its fixed
// columns, independently of the generator's writer, so the tests check the
// text a bdteval run would read.

#include <string>
#include <string_view>
#include <vector>

namespace bdt::gen::test {

std::vector<std::string_view> split_lines(std::string_view text);  // text must end in '\n'

// Trimmed columns first..last (1-based, inclusive) of a line.
std::string_view columns(std::string_view line, int first, int last);

double to_real(std::string_view field);
long long to_int(std::string_view field);

struct Node {
  double purity_ge = 0, purity_lt = 0;
  int next_ge = 0, next_lt = 0, cut_var = 0;
  double cut_value = 0;
};

struct ReadModel {
  int leaf_num = 0;
  int tree_num = 0;
  double purity_cut = 0;
  double boost_mode = 0;
  std::vector<double> weights;
  std::vector<Node> nodes;  // tree by tree
  const Node& node(int tree, int n) const {
    return nodes[static_cast<std::size_t>((tree - 1) * leaf_num + n - 1)];
  }
};

ReadModel read_model(std::string_view treeindex);

struct ReadEvents {
  int nsig = 0;
  int nbkgd = 0;
  std::vector<std::vector<double>> events;
};

ReadEvents read_events(std::string_view test);

// Boosted score of one event, walking every tree the way bdteval does.
double score(const ReadModel& model, const std::vector<double>& event);

}  // namespace bdt::gen::test
