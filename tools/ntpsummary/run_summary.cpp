/*
 * Reduces the score ntuple to statistics per scan, then measures how far each scan falls short of
 * the best one. The first pass analyses and digests every scan while keeping a copy of the leading
 * scan's scores; the second reads the rows again, because the comparisons need placements against
 * a best scan known only at the end. Both passes share one row walker, so scans arrive in the same
 * order and an index from the first identifies the same scan in the second.
 */
#include "tools/ntpsummary/run_summary.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>

#include "tools/ntpread/ntp_error.h"

namespace bdt::summary {

std::size_t find_column(const ntp::NtupleInfo& nt, const std::string& name) {
  const auto same = [&name](const std::string& tag) {
    return std::equal(tag.begin(), tag.end(), name.begin(), name.end(), [](char a, char b) {
      // tolower is undefined for negative char values, hence the casts.
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  // Stopping at the column count keeps the returned index valid within a row.
  for (std::size_t i = 0; i < nt.tags.size() && i < nt.columns; ++i) {
    if (same(nt.tags[i])) return i;
  }
  throw ntp::Error("ntuple " + std::to_string(nt.id) + " has no column " + name);
}

void choose_best(RunSummary& run) {
  run.best.reset();
  for (std::size_t i = 0; i < run.scans.size(); ++i) {
    const auto& area = run.scans[i].roc_integral;
    // The strict comparison keeps the earliest scan on a tie.
    if (area && (!run.best || *area > *run.scans[*run.best].roc_integral)) run.best = i;
  }
}

void choose_fewest(RunSummary& run) {
  run.fewest.reset();
  for (std::size_t i = 0; i < run.scans.size() && i < run.to_best.size(); ++i) {
    const auto& d = run.to_best[i];
    // The best scan's own entry, zero against zero, passes, so fewest is set whenever to_best is
    // filled. With errors of 0.006, a 100-tree scan 0.005 below a 400-tree best wins; one 0.007
    // below does not.
    if (d && d->delta <= d->error &&
        (!run.fewest || run.scans[i].ntree < run.scans[*run.fewest].ntree)) {
      run.fewest = i;
    }
  }
}

// Each run's best_placements must belong to the scan its best index names; moving best alone would
// pair an area with another scan's placements.
std::optional<Difference> compare_best(const RunSummary& a, const RunSummary& b) {
  if (!a.best || !b.best) return std::nullopt;
  const ScanStats &sa = a.scans[*a.best], &sb = b.scans[*b.best];
  const bool same_events = a.event_digests[*a.best] == b.event_digests[*b.best] &&
                           sa.signal == sb.signal && sa.background == sb.background;
  return same_events ? paired_difference(*sa.roc_integral, a.best_placements, *sb.roc_integral,
                                         b.best_placements)
                     : unpaired_difference(*sa.roc_integral, a.best_placements, *sb.roc_integral,
                                           b.best_placements);
}

namespace {

// Mixes one word into a digest: a multiply and a shift per word spread
// every bit of it over the digest, enough to tell samples apart (this is no
// defence against a file made to collide).
uint64_t mix(uint64_t digest, uint32_t word) {
  // The multiply carries low bits upwards and the shift brings high bits back down, so the result
  // depends on word order too.
  const uint64_t z = (digest ^ word) * 0x9E3779B97F4A7C15u;
  return z ^ (z >> 29);
}

// Calls on_scan(ntree, scores, digest) for every scan of ntuple 12, the
// scores sorted; the digest only `with_digest`.
template <typename OnScan>
void for_each_scan(const ntp::NtupleFile& file, const ntp::NtupleInfo& nt, bool with_digest,
                   OnScan on_scan) {
  const std::size_t c_ntree = find_column(nt, "ntree"), c_boost = find_column(nt, "boost"),
                    c_signal = find_column(nt, "signal");
  ScanScores scores;
  std::optional<float> ntree;
  uint64_t digest = 0;
  const auto finish_scan = [&] {
    if (!ntree) return;
    scores.sort();
    // The scores are lent only for the call and cleared straight after, so a callback that needs
    // them later must copy them.
    on_scan(static_cast<double>(*ntree), scores, digest);
    scores.clear();
    digest = 0;
  };
  ntp::RowReader rows = file.rows(nt);
  for (auto row = rows.next(); !row.empty(); row = rows.next()) {
    const auto value = [&row](std::size_t c) { return std::bit_cast<float>(row[c]); };
    const float t = value(c_ntree);
    // NaN compares unequal to everything, so letting it through would end a scan at every such
    // row; skipped, it does not even split the scan around it.
    if (std::isnan(t)) continue;
    // The finished scan is reported before ntree changes, so it goes out under its own value.
    if (ntree && *ntree != t) finish_scan();
    ntree = t;
    scores.add(value(c_boost), value(c_signal));
    if (!with_digest) continue;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // ntree and boost are left out because they vary between scans of the same events; the other
      // columns enter as raw bits.
      if (c != c_ntree && c != c_boost) digest = mix(digest, row[c]);
    }
  }
  // No change of ntree follows the last scan, so it is closed here.
  finish_scan();
}

}  // namespace

RunSummary summarise_run(const ntp::NtupleFile& file, const ScanHook& hook) {
  const ntp::NtupleInfo* nt = file.find(kScoreNtuple.id);
  if (nt == nullptr) {
    throw ntp::Error("no ntuple " + std::to_string(kScoreNtuple.id) + " (" +
                     std::string(kScoreNtuple.title) + ") in this file");
  }
  RunSummary run;
  ScanScores best_scores;  // the best scan's so far, for its placements
  for_each_scan(file, *nt, true, [&](double ntree, const ScanScores& scores, uint64_t digest) {
    run.scans.push_back(analyse_scan(ntree, scores));
    run.event_digests.push_back(digest);
    const ScanStats& stats = run.scans.back();
    if (hook) hook(stats, scores);
    // The best so far keeps its placements for the second pass.
    if (stats.roc_integral &&
        (!run.best || *stats.roc_integral > *run.scans[*run.best].roc_integral)) {
      run.best = run.scans.size() - 1;
      best_scores = scores;
    }
  });
  choose_best(run);
  // Without a best scan, to_best stays empty and fewest unset.
  if (!run.best) return run;
  run.best_placements = placements(best_scores);
  run.to_best.assign(run.scans.size(), std::nullopt);
  const std::size_t best = *run.best;
  const ScanStats& top = run.scans[best];
  run.to_best[best] = Difference{0, 0, true};
  if (run.scans.size() > 1) {
    std::size_t i = 0;
    for_each_scan(file, *nt, false, [&](double, const ScanScores& scores, uint64_t) {
      if (i >= run.scans.size()) return;
      const ScanStats& s = run.scans[i];
      if (i != best && s.roc_integral) {
        const bool same_events = run.event_digests[i] == run.event_digests[best] &&
                                 s.signal == top.signal && s.background == top.background;
        const Placements p = placements(scores);
        run.to_best[i] =
            same_events
                ? paired_difference(*top.roc_integral, run.best_placements, *s.roc_integral, p)
                : unpaired_difference(*top.roc_integral, run.best_placements, *s.roc_integral, p);
      }
      // Counts skipped scans too, keeping i in step with run.scans.
      ++i;
    });
  }
  choose_fewest(run);
  return run;
}

}  // namespace bdt::summary
