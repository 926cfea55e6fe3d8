// Runs at the sizes the program holds and at the edges of what it refuses:
// each either computed exactly as a straightforward recomputation says, or
// refused with one line and status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/limits/limit_models.h"

namespace bdt::test {
namespace {

using namespace test;

// Fills both limits at once, 1000 trees of 89 records, which gives 100 threshold scans. A quarter
// of the trees are bushy and the rest are chains on the first value, the last value, or both in
// turn.
TEST(Limits, ThousandTreesOfEightyNineRecords) {
  Lcg rng{1};
  ModelText m{89, 1000, "0.5", weights(1000), {}};
  for (int t = 1; t <= 1000; ++t) {
    switch (t % 4) {
      case 0: m.trees.push_back(chain(true, [](int) { return 1; })); break;
      case 1: m.trees.push_back(chain(false, [](int) { return 52; })); break;
      // Trees 2, 10, 18 continue on the next_ge side and trees 6, 14, 22 on the other, with odd
      // nodes testing value 1 and even nodes value 52.
      case 2: m.trees.push_back(chain(t % 8 == 2, [](int n) { return n % 2 ? 1 : 52; })); break;
      default: m.trees.push_back(bushy(t, rng));
    }
  }
  expect_computed(m, events(40, "20", "20", rng));
}

// Odd trees continue while x >= m and even trees while x < -m, so an event that goes deep in one
// kind leaves the other at its first split. Each event repeats one value 52 times, so the depth
// does not depend on which variable a node tests.
TEST(Limits, DeepestWalksOnEveryKindOfValue) {
  Lcg rng{3};
  ModelText m{89, 20, "0.5", weights(20), {}};
  for (int t = 1; t <= 20; ++t) {
    const bool via_ge = t % 2 == 1;
    if (t <= 4)
      m.trees.push_back(chain(via_ge, [](int) { return 1; }));
    else if (t <= 8)
      m.trees.push_back(chain(via_ge, [](int) { return 52; }));
    else
      m.trees.push_back(chain(via_ge, [t](int n) { return (n + t) % 2 ? 1 : 52; }));
  }
  // Asking for 0 events gives just the header counts; the twelve values pushed below match 6 + 6,
  // so no warning is due. On the x >= m chains 44 leaves at node 45 and 88 passes all 88 cuts by a
  // tie; on the others -44 leaves at node 44, because -44 < -44 is false.
  Events ev = events(0, "6", "6", rng);
  // Down to the last split on either kind of chain, stopping halfway, on
  // the cut itself, and with values that no comparison holds for.
  for (float x :
       {100.0f, -100.0f, 44.0f, -44.0f, 44.5f, 88.0f, -88.0f, kNaN, kInf, -kInf, 0.0f, -0.0f})
    ev.values.push_back(all(x));
  expect_computed(m, ev);
}

// Each case changes the cuts, the next_ge purity and one weight of a small model, and the run must
// still finish with status 0 and the expected rows.
TEST(Limits, ModelsOfNaNAndInfinity) {
  struct Case {
    const char* what;
    const char* cut_value;
    const char* purity;
    const char* weight;
  };
  const Case cases[] = {
      {"NaN cuts send every value the not-below way", "NaN", "0.75", "1."},
      {"infinite cuts", "Inf", "0.75", "1."},
      {"minus infinite cuts", "-Inf", "0.75", "1."},
      {"NaN purities vote -1", "0.", "NaN", "1."},
      {"infinite purities vote +1", "0.", "Inf", "0.5"},
      {"an infinite weight makes every threshold NaN", "0.", "0.75", "Inf"},
      {"a NaN weight", "0.", "0.75", "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lcg rng{4};
    ModelText m{3, 10, "0.5", weights(10), {}};
    // Only the fourth tree gets the special weight, so the running sums are ordinary before it and
    // carry it from there on.
    m.weights[3] = c.weight;
    for (int t = 1; t <= 10; ++t) {
      std::vector<NodeText> tree(3);
      // The root branches to records 3 and 2, which keep the default next_lt 0 and so end the
      // walk. Trees 3, 6 and 9 use the plain cut 0.5, mixing ordinary votes with the special ones,
      // and odd and even trees test the first and the last value.
      tree[0] = {c.purity, "0.25", 3, 2, t % 2 ? 1 : 52, t % 3 ? c.cut_value : "0.5"};
      m.trees.push_back(tree);
    }
    expect_computed(m, events(22, "11", "11", rng));
  }
}

// The counts shape the efficiencies but not how many events are read. With -3 and 15 the scan
// covers 12 events and none is signal; with 2147483647 and its negative it covers none. The pair
// -1 and -1 earns three warnings: one for each negative count and one for the sum.
TEST(Limits, EventCountsOfEverySign) {
  struct Case {
    const char* nsig;
    const char* nbkgd;
  };
  // 12 events are read; the counts are taken as written.
  const Case cases[] = {{"0", "0"},           {"0", "12"},     {"12", "0"},
                        {"-3", "15"},         {"3", "-1"},     {"2147483647", "-2147483647"},
                        {"-2147483648", "0"}, {"-1", "-1"},    {"110000", "0"},
                        {"0", "110000"},      {"109990", "10"}};
  ModelText m{89, 10, "0.5", weights(10), {}};
  Lcg rng{5};
  for (int t = 1; t <= 10; ++t) m.trees.push_back(bushy(t, rng));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nsig) + " " + c.nbkgd);
    // A fresh generator with the same seed gives each case the same 12 events, so only the counts
    // differ between cases.
    Lcg events_rng{6};
    expect_computed(m, events(12, c.nsig, c.nbkgd, events_rng));
  }
}

// The limit applies to the sum: 110000 is accepted alone in the test above, and one more event
// refuses it. The second pair adds up to more than 32 signed bits hold, so a sum that wrapped to
// -2 would slip under the limit.
TEST(Limits, CountsBeyondTheEventBlockAreRefused) {
  Lcg rng{7};
  ModelText m{89, 10, "0.5", weights(10), {}};
  for (int t = 1; t <= 10; ++t) m.trees.push_back(bushy(t, rng));
  const std::string model = test::model_file(m);
  expect_refused(model, test::event_file(events(3, "110000", "1", rng)),
                 "test.dat, line 1: the counts 110000 and 1 add up to 110001, more than the 110000 "
                 "events the program holds");
  expect_refused(model, test::event_file(events(3, "2147483647", "2147483647", rng)),
                 "test.dat, line 1: the counts 2147483647 and 2147483647 add up to 4294967294, "
                 "more than the 110000 events the program holds");
}

TEST(Limits, ModelsJustBeyondTheTablesAreRefused) {
  Lcg rng{8};
  const std::string ev = test::event_file(events(5, "3", "2", rng));
  // Refused at the header: no node line is needed.
  ModelText too_many{89, 1001, "0.5", weights(1001), {}};
  // The model has weights but no trees, so the text ends before the first node record. The
  // expected message therefore has to come from the header check, not from running out of lines.
  expect_refused(test::model_file(too_many), ev,
                 "treeindex.dat, line 1, field 9 (columns 90-99): tree_num 1001 is more than the "
                 "1000 trees the program holds");
  ModelText too_long{90, 10, "0.5", weights(10), {}};
  expect_refused(test::model_file(too_long), ev,
                 "treeindex.dat, line 1, field 8 (columns 79-88): leaf_num 90 is more than the 89 "
                 "node records per tree the program holds");

  struct Broken {
    const char* what;
    int node;  // of tree 10; the model has 89 records per tree
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(NodeText&);
    const char* message;
  };
  const Broken cases[] = {
      {"branch to record 90", 88, [](NodeText& n) { n.next_ge = 90; },
       "treeindex.dat, line 891, field 3 (columns 28-39): tree 10, node 88: next_ge 90 lies "
       "outside the tree's nodes 1..89"},
      {"branch to record 0", 88, [](NodeText& n) { n.next_ge = 0; },
       "treeindex.dat, line 891, field 3 (columns 28-39): tree 10, node 88: next_ge 0 lies outside "
       "the tree's nodes 1..89"},
      {"variable 0", 88, [](NodeText& n) { n.cut_var = 0; },
       "treeindex.dat, line 891, field 5 (columns 54-65): tree 10, node 88: cut_var 0 lies outside "
       "the event values 1..52"},
      {"variable 53", 1, [](NodeText& n) { n.cut_var = 53; },
       "treeindex.dat, line 804, field 5 (columns 54-65): tree 10, node 1: cut_var 53 lies outside "
       "the event values 1..52"},
      {"a chain of 88 splits that loops back to its root", 88, [](NodeText& n) { n.next_ge = 1; },
       "treeindex.dat, line 891, field 3 (columns 28-39): tree 10, node 88: a walk can loop: node "
       "88 leads back to node 1"},
      {"terminal root", 1, [](NodeText& n) { n.next_lt = 0; },
       "treeindex.dat, line 804, field 4 (columns 41-52): tree 10, node 1: node 1 is terminal "
       "(next_lt 0), but every walk takes its first step from node 1"},
  };
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.what);
    ModelText m{89, 10, "0.5", weights(10), {}};
    // Ten equal chains, of which only the last is changed, so the reader has to get through nine
    // valid trees before it meets the fault.
    m.trees.assign(10, chain(true, [](int) { return 52; }));
    b.change(m.trees[9][static_cast<size_t>(b.node - 1)]);
    const auto run = test::run_on(test::model_file(m), ev);
    EXPECT_EQ(run.result.status, 1) << run.result.err;
    EXPECT_EQ(run.result.err, std::string("bdteval: ") + b.message + "\n");
  }
}

}  // namespace
}  // namespace bdt::test
