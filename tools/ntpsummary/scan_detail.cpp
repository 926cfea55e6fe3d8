/*
 * Streams a file once through summarise_run, copying the scores of one scan as it passes, then
 * works out the requested cuts from that copy. The callback settles which scan to keep; event
 * counts for the yield scaling come from the finished summary.
 */
#include "tools/ntpsummary/scan_detail.h"

namespace bdt::summary {

RunSummary summarise_run_in_detail(const ntp::NtupleFile& file, const DetailOptions& options,
                                   std::optional<ScanDetail>& detail) {
  // The chosen scan's scores are kept while the file streams: the named
  // scan's, or the best so far.
  std::optional<ScanScores> kept;
  std::optional<std::size_t> kept_index;
  std::optional<double> kept_area;
  std::size_t index = 0;
  RunSummary run = summarise_run(file, [&](const ScanStats& stats, const ScanScores& scores) {
    // A named tree count takes the first match, even one without a ROC integral, which then gives
    // no detail below. Otherwise strict > keeps the earlier of two equal areas.
    const bool wanted =
        options.ntree ? stats.ntree == *options.ntree && !kept
                      : stats.roc_integral && (!kept_area || *stats.roc_integral > *kept_area);
    if (wanted) {
      kept = scores;
      kept_index = index;
      kept_area = stats.roc_integral;
    }
    // Counts unwanted scans too, since kept_index is used as a position in run.scans.
    ++index;
  });
  detail.reset();
  if (!kept || !kept_area) return run;
  ScanDetail d;
  d.scan = *kept_index;
  const ScanStats& stats = run.scans[d.scan];
  // 50 expected events from a sample of 200 give a weight of 0.25 per selected event.
  d.signal_scale =
      options.signal_yield ? *options.signal_yield / static_cast<double>(stats.signal) : 1.0;
  d.background_scale = options.background_yield
                           ? *options.background_yield / static_cast<double>(stats.background)
                           : 1.0;
  for (const CutRequest& r : options.cuts) {
    switch (r.kind) {
      case CutRequest::Kind::score: d.cuts.emplace_back(r, cut_at_score(*kept, r.score)); break;
      case CutRequest::Kind::signal: d.cuts.emplace_back(r, cut_for_signal(*kept, r.target)); break;
      case CutRequest::Kind::background:
        d.cuts.emplace_back(r, cut_for_background(*kept, r.target));
        break;
    }
  }
  d.most_significant = most_significant_cut(*kept, d.signal_scale, d.background_scale);
  detail = std::move(d);
  return run;
}

}  // namespace bdt::summary
