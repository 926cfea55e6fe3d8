// The models and event files of the limit tests, and what is checked of a
// run on them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/limits/limit_run.h"

namespace bdt::test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Small deterministic generator: the same files on every machine.
struct Lcg {
  uint64_t state;
  uint32_t next(uint32_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>((state >> 33) % n);
  }
};

inline std::string quarter(int q) {
  const int m = q < 0 ? -q : q;
  return (q < 0 ? "-" : "") + std::to_string(m / 4) + "." + std::to_string(m % 4 * 25);
}

// Chain of 88 splits ending in record 89: node m goes on to m + 1 on one
// side and ends on the other. `via_ge` chains continue while x >= m, the
// others while x < -m. `var(m)` is the variable node m tests.
template <typename Var>
std::vector<NodeText> chain(bool via_ge, Var var) {
  std::vector<NodeText> nodes(89);
  for (int m = 1; m <= 88; ++m) {
    NodeText& n = nodes[static_cast<size_t>(m - 1)];
    const int64_t next = m < 88 ? m + 1 : 89;
    n.next_ge = via_ge ? next : 89;
    n.next_lt = via_ge ? 89 : next;
    n.cut_var = var(m);
    n.cut_value = std::to_string(via_ge ? m : -m) + ".";
    n.purity_ge = m % 3 == 0 ? "0.75" : "0.25";
    n.purity_lt = m % 2 == 0 ? "0.5" : "0.625";  // 0.5 is the cut: votes -1
  }
  nodes[88].next_lt = 0;     // record 89, where every walk ends
  nodes[88].next_ge = 4711;  // a terminal record's next_ge is never used
  return nodes;
}

// A full binary tree: records 1..44 split into 2n and 2n + 1.
inline std::vector<NodeText> bushy(int t, Lcg& rng) {
  std::vector<NodeText> nodes(89);
  for (int n = 1; n <= 89; ++n) {
    NodeText& node = nodes[static_cast<size_t>(n - 1)];
    if (n <= 44) {
      node.next_lt = 2 * n;
      node.next_ge = 2 * n + 1;
    }
    node.cut_var = (n + t) % 52 + 1;
    node.cut_value = quarter(static_cast<int>(rng.next(41)) - 20);
    node.purity_ge = "0." + std::to_string(1 + rng.next(9));
    node.purity_lt = "0." + std::to_string(1 + rng.next(9));
  }
  return nodes;
}

inline std::vector<std::string> weights(int64_t trees) {
  static const char* const cycle[] = {"0.5", "1.25", "-0.75", "2.", "0.125", "-1.5", "0.875"};
  std::vector<std::string> w;
  for (int64_t t = 0; t < trees; ++t) w.push_back(cycle[t % 7]);
  return w;
}

inline std::array<float, 52> all(float x) {
  std::array<float, 52> v;
  v.fill(x);
  return v;
}

// Values on a quarter grid around the cuts (ties included), and events
// made of NaN and infinities.
inline Events events(int64_t count, const std::string& nsig, const std::string& nbkgd, Lcg& rng) {
  Events e{nsig, nbkgd, {}};
  e.values.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    switch (i % 11) {
      case 3: e.values.push_back(all(kNaN)); break;
      case 5: e.values.push_back(all(kInf)); break;
      case 7: e.values.push_back(all(-kInf)); break;
      default: {
        auto& v = e.values.emplace_back();
        for (float& x : v) x = static_cast<float>(static_cast<int>(rng.next(401)) - 200) / 4.0f;
      }
    }
  }
  return e;
}

// Events of four runs of 13 equal values each: a 110,000-event file of a
// couple of megabytes.
inline Events banded_events(int64_t count, const std::string& nsig, const std::string& nbkgd,
                            Lcg& rng) {
  Events e{nsig, nbkgd, {}};
  e.values.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    auto& v = e.values.emplace_back();
    for (size_t band = 0; band < 4; ++band) {
      const float x = i % 13 == 4
                          ? (band % 2 ? kNaN : -kInf)
                          : static_cast<float>(static_cast<int>(rng.next(401)) - 200) / 4.0f;
      for (size_t k = 0; k < 13; ++k) v[band * 13 + k] = x;
    }
  }
  return e;
}

inline void expect_computed(const ModelText& model, const Events& ev) {
  const auto run = test::run_on(test::model_file(model), test::event_file(ev));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  // Negative counts, and counts that disagree with the events read, are
  // worth a warning each, nothing else is.
  const long long events = static_cast<long long>(ev.values.size());
  std::string warnings;
  for (const auto& [what, count] :
       {std::pair{"signal", ev.nsig}, std::pair{"background", ev.nbkgd}})
    if (std::stoll(count) < 0)
      warnings += std::string("bdteval: warning: test.dat, line 1: the ") + what +
                  " count is negative (" + count + "); it is used as it stands\n";
  if (std::stoll(ev.nsig) + std::stoll(ev.nbkgd) != events)
    warnings += "bdteval: warning: test.dat holds " + std::to_string(events) +
                " events, its counts say " + ev.nsig + " signal + " + ev.nbkgd +
                " background; the efficiencies use the counts\n";
  EXPECT_EQ(run.result.err, warnings);
  const test::Ntuples want = test::expected_ntuples(model, ev);
  test::expect_same_rows(run.ntuples, want);
  int positive = 0;
  for (const auto& row : want.performance) positive += row[1] > 0.0f;
  EXPECT_EQ(test::efficiency_lines(run.result.out), positive);
}

inline void expect_refused(const std::string& model, const std::string& events,
                           const std::string& message) {
  const auto run = test::run_on(model, events);
  ASSERT_LT(run.result.status, 128) << run.result.err;
  EXPECT_EQ(run.result.status, 1) << run.result.err;
  EXPECT_EQ(run.result.err, "bdteval: " + message + "\n");
}

}  // namespace bdt::test
