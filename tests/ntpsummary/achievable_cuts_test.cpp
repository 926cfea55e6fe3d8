// Achievable working points and cuts against a brute-force sweep: every
// threshold the scores offer (each distinct score, and one above them all)
// counted afresh, the best one for each target picked by its definition.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "tests/ntpsummary/direct_roc.h"
#include "tests/ntpsummary/scan_scores_of.h"
#include "tools/ntpsummary/scan_analysis.h"
#include "tools/ntpsummary/score_order.h"

namespace bdt::summary {
namespace {

using test::scores_of;

struct Swept {
  std::optional<float> threshold;  // none: above every score
  uint64_t s = 0, b = 0;
};

std::vector<Swept> sweep(const std::vector<float>& sig, const std::vector<float>& bkg) {
  std::vector<float> all(sig);
  all.insert(all.end(), bkg.begin(), bkg.end());
  std::vector<Swept> out = {{std::nullopt, 0, 0}};
  for (float t : all) {
    Swept c{t, 0, 0};
    // "score >= t": every score that t does not rank above.
    for (float x : sig) c.s += test::ranks_above(t, x) ? 0u : 1u;
    for (float x : bkg) c.b += test::ranks_above(t, x) ? 0u : 1u;
    out.push_back(c);
  }
  return out;
}

// The swept cut's counts must be the cut's, and its threshold select the same.
void expect_same(const Cut& cut, const Swept& expected, const char* what, int trial) {
  EXPECT_EQ(cut.signal, expected.s) << what << " trial " << trial;
  EXPECT_EQ(cut.background, expected.b) << what << " trial " << trial;
  if (!expected.threshold) {
    EXPECT_EQ(cut.key, kSelectNothingKey) << what << " trial " << trial;
  } else {
    EXPECT_EQ(cut.key, rank_key(*expected.threshold)) << what << " trial " << trial;
  }
}

TEST(AchievableCuts, AgreeWithABruteForceSweep) {
  const float values[] = {std::nanf(""), -INFINITY, -2, 0, 0.25f, 0.5f, 1, 1.5f, INFINITY};
  std::mt19937 rng(23);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<float> sig(1 + rng() % 50), bkg(1 + rng() % 50);
    for (float& x : sig) x = values[std::max(rng() % 9, rng() % 9)];
    for (float& x : bkg) x = values[rng() % 9];
    const ScanScores scores = scores_of(sig, bkg);
    const ScanStats stats = analyse_scan(1, scores);
    const std::vector<Swept> cuts = sweep(sig, bkg);
    const auto n_s = sig.size(), n_b = bkg.size();
    for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
      // Most signal with b / n_b <= X %, then least background.
      const Swept* best = nullptr;
      for (const Swept& c : cuts) {
        if (c.b * 100 > static_cast<uint64_t>(kBkgEffPoints[k]) * n_b) continue;
        if (!best || c.s > best->s || (c.s == best->s && c.b < best->b)) best = &c;
      }
      expect_same(*stats.cut_at_bkg[k], *best, "background target", trial);
    }
    for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
      // Least background with s / n_s >= Y %, then most signal.
      const Swept* best = nullptr;
      for (const Swept& c : cuts) {
        if (c.s * 100 < static_cast<uint64_t>(kSigEffPoints[k]) * n_s) continue;
        if (!best || c.b < best->b || (c.b == best->b && c.s > best->s)) best = &c;
      }
      expect_same(*stats.cut_at_sig[k], *best, "signal target", trial);
    }
    // A threshold given by value, and the most significant cut for scaled
    // yields (the tightest, i.e. fewest selected, on a tie).
    for (const Swept& c : cuts) {
      if (!c.threshold || std::isnan(*c.threshold)) continue;
      const Cut at = cut_at_score(scores, *c.threshold);
      EXPECT_EQ(at.signal, c.s);
      EXPECT_EQ(at.background, c.b);
    }
    const double ws = 0.5 + static_cast<double>(rng() % 4),
                 wb = 0.25 + static_cast<double>(rng() % 8);
    const Swept* top = nullptr;
    double top_value = 0;
    for (const Swept& c : cuts) {
      const double S = static_cast<double>(c.s) * ws, B = static_cast<double>(c.b) * wb;
      if (!(S > 0)) continue;
      const double v = S / std::sqrt(S + B);
      if (!top || v > top_value || (v == top_value && c.s + c.b < top->s + top->b)) {
        top = &c;
        top_value = v;
      }
    }
    const auto most = most_significant_cut(scores, ws, wb);
    ASSERT_EQ(most.has_value(), top != nullptr);
    if (top) {
      const double S = static_cast<double>(most->signal) * ws;
      const double B = static_cast<double>(most->background) * wb;
      EXPECT_DOUBLE_EQ(S / std::sqrt(S + B), top_value) << trial;
      EXPECT_EQ(most->signal, top->s) << trial;
      EXPECT_EQ(most->background, top->b) << trial;
    }
  }
}

// Targets between the ladder's steps: the cut keeps the promise (at least
// the signal asked for, at most the background), which interpolation does not.
TEST(AchievableCuts, TargetsAsFractions) {
  // Scores 10 (3 signal), 5 (2 signal, 1 background), 1 (5 background).
  const ScanScores s = scores_of({10, 10, 10, 5, 5}, {5, 1, 1, 1, 1, 1});
  const Cut half = cut_for_signal(s, {1, 2});
  EXPECT_EQ(half.signal, 3u);
  EXPECT_EQ(half.background, 0u);
  const Cut most = cut_for_signal(s, {4, 5});
  EXPECT_EQ(most.signal, 5u);
  EXPECT_EQ(most.background, 1u);
  const Cut none = cut_for_background(s, {1, 10});
  EXPECT_EQ(none.signal, 3u);
  EXPECT_EQ(none.background, 0u);
  EXPECT_EQ(score_of_key(none.key), 10.0f);
  const Cut all = cut_for_background(s, {1, 1});
  EXPECT_EQ(all.signal, 5u);
  EXPECT_EQ(all.background, 1u);  // more background adds no signal
  // Nothing meets a background target of 0 when the top score is background.
  const Cut empty = cut_for_background(scores_of({1}, {2}), {0, 1});
  EXPECT_EQ(empty.key, kSelectNothingKey);
  EXPECT_EQ(empty.signal + empty.background, 0u);
}

TEST(AchievableCuts, InterpolationBeyondTheErrorIsFlagged) {
  // 45.15 % achievable of 2000 signal: 68 % interval about 44.0 to 46.3.
  EXPECT_TRUE(beyond_statistical_error(0.6455, 903, 2000));
  EXPECT_FALSE(beyond_statistical_error(0.455, 903, 2000));
  EXPECT_FALSE(beyond_statistical_error(0.0, 0, 500));
  EXPECT_TRUE(beyond_statistical_error(0.01, 0, 5000));
}

}  // namespace
}  // namespace bdt::summary
