/*
 * Turns finished run summaries into two kinds of output: padded text tables for people, and CSV or
 * TSV lines for scripts. ROC integrals and their errors are read from the summary, while
 * efficiencies, intervals, purity and significance are derived here from the selected counts.
 * Small helpers format single cells, aligned() lays out the text tables and text::table_line
 * writes the others. A missing number is "-" in a text cell and an empty field in CSV or TSV.
 * Header and row functions list their columns separately, so a column added to one must be added
 * to the other at the same place.
 */
#include "tools/ntpsummary/summary_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tools/ntpsummary/binomial_interval.h"
#include "tools/ntpsummary/score_order.h"
#include "tools/text/table_format.h"

namespace bdt::summary {
namespace {

// Plain doubles convert to the optional parameter, so callers use this for values that are present
// as well as for those that may be missing.
std::string fixed(const std::optional<double>& value, int decimals) {
  if (!value) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, *value);
  return text;
}

std::string percent(const std::optional<double>& fraction) {
  return fraction ? fixed(*fraction * 100, 2) : "-";
}

// Two significant digits, without an exponent: 0.043, 0.30, 4.3.
std::string two_digits(double value) {
  // For 0.043 the floor of log10 is -2, giving 3 decimals; for 4.3 it is 0, giving 1. From 100 on
  // the difference turns negative, and max holds it at 0. Zero has no logarithm and takes 2
  // decimals.
  const int decimals =
      value > 0 ? std::max(0, 1 - static_cast<int>(std::floor(std::log10(value)))) : 2;
  return fixed(value, decimals);
}

std::string count(uint64_t n) { return std::to_string(n); }

// %g drops a needless fraction, so 800.0 reads "800"; it keeps six significant digits and turns to
// an exponent from a million on.
std::string trees(double ntree) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", ntree);
  return text;
}

// Shortest text that reads back to the same double; empty when absent, so
// that pandas reads it as NaN.
std::string shortest(const std::optional<double>& value) {
  if (!value) return "";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, *value).ptr;
  return std::string(text, end);
}

// The casts come before the division, as integer division would give 0 for any partial selection.
// A total of 0 does not give a usable number, so callers need a scan with events of the class in
// question.
double eff(uint64_t selected, uint64_t total) {
  return static_cast<double>(selected) / static_cast<double>(total);
}

// A cut's threshold: the shortest float text of its score; "all" for the
// cut that keeps every event (NaN scores too), "none" for the one that
// keeps none.
std::string threshold(const Cut& cut) {
  // Both special keys are tested before decoding because neither stands for a number to print:
  // score_of_key turns the NaN key into NaN. That key is 0, the lowest there is, so a cut placed
  // there keeps every event.
  if (cut.key == kSelectNothingKey) return "none";
  if (cut.key == kNanRankKey) return "all";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, score_of_key(cut.key)).ptr;
  return std::string(text, end);
}

// An achievable efficiency in per cent: "<0.043" (the 95 % upper limit)
// when nothing is selected, else two decimals.
std::string achieved(uint64_t selected, uint64_t total) {
  if (selected == 0) return "<" + two_digits(upper_limit(0, total) * 100);
  return fixed(eff(selected, total) * 100, 2);
}

// The same with its 68 % interval: "45.15 [44.02, 46.29]".
std::string achieved_with_interval(uint64_t selected, uint64_t total) {
  // With nothing selected the text is an upper limit already, so the suffix names its level and no
  // interval follows.
  if (selected == 0) return achieved(selected, total) + " (95 % limit)";
  const Interval i = clopper_pearson(selected, total);
  return achieved(selected, total) + " [" + fixed(i.lo * 100, 2) + ", " + fixed(i.hi * 100, 2) +
         "]";
}

// "0.00023 +- 0.00011 (z = 2.1)"; "-" when absent.
std::string difference(const std::optional<Difference>& d, int decimals) {
  if (!d) return "-";
  // z can be absent even when the difference exists; the bracketed part is then left out.
  const auto z = d->z();
  return fixed(d->delta, decimals) + " +- " + fixed(d->error, decimals) +
         (z ? " (z = " + fixed(*z, 1) + ")" : "");
}

// Rows of cells written with every column right-aligned to its widest cell,
// two blanks apart (the first column left-aligned when asked).
std::string aligned(const std::vector<std::vector<std::string>>& rows, bool first_left = false) {
  std::vector<std::size_t> width;
  for (const auto& row : rows) {
    // Rows may differ in length: the width list grows to the longest row and does not shrink,
    // because max keeps its present size. Widths are counted in bytes.
    width.resize(std::max(width.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The subtraction cannot wrap below zero, since the first loop made each width at least as
      // large as every cell in its column.
      const std::string pad(width[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      line += (first_left && c == 0) ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// Any format other than tsv, text included, is written as CSV.
text::TableFormat table_format(ReportFormat format) {
  return format == ReportFormat::tsv ? text::TableFormat::tsv : text::TableFormat::csv;
}

template <typename Count>
bool any_of_scans(const RunSummary& s, Count count) {
  // Decides whether an optional column is shown: one scan with a count above zero is enough to
  // give it to the whole table.
  return std::any_of(s.scans.begin(), s.scans.end(),
                     [&](const ScanStats& scan) { return count(scan) > 0; });
}

const std::string fewest_rule =
    "fewest trees whose ROC integral is below the best one's by at most one standard\n"
    "error of the difference (DeLong, paired on the same events): ";

// Needs fewest to be set whenever best is, and to_best to have an entry for every scan, as both
// are read here without a further check.
std::string verdict(const RunSummary& s) {
  if (!s.best) return "no scan has both signal and background events: no ROC integral\n";
  const ScanStats& best = s.scans[*s.best];
  const ScanStats& fewest = s.scans[*s.fewest];
  std::string out = "best: " + trees(best.ntree) + " trees, ROC integral " +
                    fixed(best.roc_integral, 5) + " +- " + fixed(best.roc_integral_error, 5) +
                    "\n" + fewest_rule + trees(fewest.ntree) + " trees, ROC integral " +
                    fixed(fewest.roc_integral, 5);
  // When the best scan is also the one with the fewest trees there is no gap to report, and the
  // sentence ends after the ROC integral.
  if (*s.fewest != *s.best) {
    out += ", " + difference(s.to_best[*s.fewest], 6) + " below the best";
  }
  out += "\n";
  // The next fewer trees, to show why they are not enough.
  std::optional<std::size_t> below;
  // Takes the largest tree count still under that of the fewest scan, whatever order the scans are
  // in. With scans of 100, 200, 400 and 800 trees and fewest at 400, it first holds 100, then 200,
  // and stops there. Scans without a difference to the best are passed over.
  for (std::size_t i = 0; i < s.scans.size(); ++i) {
    if (s.to_best[i] && s.scans[i].ntree < fewest.ntree &&
        (!below || s.scans[i].ntree > s.scans[*below].ntree)) {
      below = i;
    }
  }
  if (below) {
    out += "  (" + trees(s.scans[*below].ntree) + " trees: " + difference(s.to_best[*below], 6) +
           " below the best";
    if (!s.to_best[*below]->paired) out += ", unpaired: not the same events";
    out += ")\n";
  }
  return out;
}

// The scan table's cell for a working point: the achievable efficiency,
// '*' when the interpolated one lies outside its 68 % interval.
std::string point_cell(const std::optional<Cut>& cut, const std::optional<double>& interpolated,
                       bool signal_axis, const ScanStats& scan) {
  if (!cut || !interpolated) return "-";
  // The axis names the efficiency being shown, not the one being limited: a background target
  // shows the signal efficiency, and a signal target the background efficiency. Count, total and
  // interpolated value must all belong to that same class.
  const uint64_t selected = signal_axis ? cut->signal : cut->background;
  const uint64_t total = signal_axis ? scan.signal : scan.background;
  return achieved(selected, total) +
         (beyond_statistical_error(*interpolated, selected, total) ? "*" : "");
}

// Dereferences the cuts and interpolated values without testing them, so the detailed scan must
// have all its working points. summarise_run_in_detail supplies a detail only for a scan that has
// a ROC integral.
std::string working_points(const RunSummary& s, const ScanDetail& d) {
  const ScanStats& scan = s.scans[d.scan];
  std::vector<std::vector<std::string>> rows = {
      {"target", "threshold", "sig. eff. (%)", "bkg. eff. (%)", "interpolated (%)"}};
  for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
    const Cut& c = *scan.cut_at_bkg[k];
    const double interp = *scan.sig_eff_at_bkg[k];
    // The star compares the interpolated signal efficiency with the signal count, since the
    // background is what the target fixes here. In the loop for signal targets the roles are
    // exchanged.
    rows.push_back({"bkg <= " + std::to_string(kBkgEffPoints[k]) + " %", threshold(c),
                    achieved_with_interval(c.signal, scan.signal),
                    achieved_with_interval(c.background, scan.background),
                    "sig " + percent(interp) +
                        (beyond_statistical_error(interp, c.signal, scan.signal) ? " *" : "")});
  }
  for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
    const Cut& c = *scan.cut_at_sig[k];
    const double interp = *scan.bkg_eff_at_sig[k];
    rows.push_back(
        {"sig >= " + std::to_string(kSigEffPoints[k]) + " %", threshold(c),
         achieved_with_interval(c.signal, scan.signal),
         achieved_with_interval(c.background, scan.background),
         "bkg " + percent(interp) +
             (beyond_statistical_error(interp, c.background, scan.background) ? " *" : "")});
  }
  return "working points at " + trees(scan.ntree) +
         " trees: the best cut \"score >= threshold\" for each target\n" + aligned(rows, true);
}

// The figures of merit of one cut, with counts scaled to the yields.
std::vector<std::string> cut_cells(const ScanStats& scan, const ScanDetail& d, const Cut& c) {
  // Only S, B and the figures built from them use the scaled counts. Efficiencies and their
  // intervals use the raw counts, because the statistical precision is that of the sample and not
  // of the expected yield.
  const double S = static_cast<double>(c.signal) * d.signal_scale;
  const double B = static_cast<double>(c.background) * d.background_scale;
  const double eb = eff(c.background, scan.background);
  // With no background selected 1/eb would be infinite, so the cell gives a lower bound from the
  // upper limit instead: a limit of 0.001 is written ">1000".
  std::string rejection =
      c.background == 0 ? ">" + fixed(1 / upper_limit(0, scan.background), 0) : fixed(1 / eb, 1);
  // The order of these cells must match the header in cut_table, less its first column, which the
  // caller fills. For S = 30 and B = 10 the purity is 75.00, S/sqrt(S+B) is 4.74 and S/sqrt(B) is
  // 9.49. The conditions on S + B and B avoid dividing by zero when a cut keeps nothing or no
  // background.
  return {threshold(c),
          fixed(S, 1),
          fixed(B, 1),
          achieved_with_interval(c.signal, scan.signal),
          achieved_with_interval(c.background, scan.background),
          S + B > 0 ? fixed(S / (S + B) * 100, 2) : "-",
          rejection,
          S + B > 0 ? fixed(S / std::sqrt(S + B), 2) : "-",
          B > 0 ? fixed(S / std::sqrt(B), 2) : "-"};
}

std::string cut_table(const RunSummary& s, const ScanDetail& d) {
  const ScanStats& scan = s.scans[d.scan];
  std::vector<std::vector<std::string>> rows = {{"cut", "threshold", "S", "B", "sig. eff. (%)",
                                                 "bkg. eff. (%)", "purity (%)", "1/bkg. eff.",
                                                 "S/sqrt(S+B)", "S/sqrt(B)"}};
  for (const auto& [request, cut] : d.cuts) {
    std::vector<std::string> row = {request.text};
    for (std::string& cell : cut_cells(scan, d, cut)) row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  // Placed after the requested cuts, and left out when no such cut was found.
  if (d.most_significant) {
    std::vector<std::string> row = {"max S/sqrt(S+B)"};
    for (std::string& cell : cut_cells(scan, d, *d.most_significant)) row.push_back(cell);
    rows.push_back(std::move(row));
  }
  // Scale times sample count gives back the expected yield: 0.25 times 200 events is 50. Without a
  // requested yield the scale is 1 and this shows the sample's own count.
  const std::string yields = "S, B: selected events scaled to " +
                             fixed(d.signal_scale * static_cast<double>(scan.signal), 1) +
                             " signal and " +
                             fixed(d.background_scale * static_cast<double>(scan.background), 1) +
                             " background events before the cut; purity S/(S+B) of these";
  return "cuts at " + trees(scan.ntree) + " trees (" + yields + ")\n" + aligned(rows, true);
}

}  // namespace

std::string text_key() {
  return "sig@bkgX%: signal efficiency (%) of the best cut whose background efficiency is\n"
         "at most X %; bkg@sigY%: background efficiency (%) of the best cut keeping at least\n"
         "Y % of the signal; * where the value interpolated between neighbouring cuts lies\n"
         "outside the cut's 68 % interval (Clopper-Pearson); <L: nothing selected, L the 95 %\n"
         "upper limit; s.e.: standard error of the ROC integral (Hanley-McNeil); to best: the\n"
         "best scan's ROC integral minus this one's, its standard error (DeLong) and z.\n\n";
}

std::string text_run(const RunReport& run) {
  // A run labelled with its own path shows it once rather than repeating it in brackets.
  std::string out = run.label == run.path ? run.label : run.label + " (" + run.path + ")";
  if (!run.summary) return out + ": unreadable\n\n";
  const RunSummary& s = *run.summary;
  if (s.scans.empty()) return out + ": no scans (ntuple 12 has no rows)\n\n";
  out += ": " + std::to_string(s.scans.size()) + (s.scans.size() == 1 ? " scan\n" : " scans\n");

  // Settled before the header is built, because the header and every row must agree on whether
  // these columns exist.
  const bool unlabelled = any_of_scans(s, [](const ScanStats& x) { return x.unlabelled; });
  const bool non_finite = any_of_scans(s, [](const ScanStats& x) { return x.non_finite; });
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header = {"trees", "ROC int.", "s.e.", "to best", "s.e.", "z"};
  for (int p : kBkgEffPoints) header.push_back("sig@bkg" + std::to_string(p) + "%");
  for (int p : kSigEffPoints) header.push_back("bkg@sig" + std::to_string(p) + "%");
  header.insert(header.end(), {"separation", "signal", "background"});
  if (unlabelled) header.push_back("unlabelled");
  if (non_finite) header.push_back("not finite");
  rows.push_back(header);
  for (std::size_t i = 0; i < s.scans.size(); ++i) {
    const ScanStats& scan = s.scans[i];
    std::vector<std::string> row = {trees(scan.ntree), fixed(scan.roc_integral, 5),
                                    fixed(scan.roc_integral_error, 5)};
    // The pointer stays null when the list of differences is too short or has no entry for this
    // scan; the three cells that depend on it then become "-".
    const Difference* d = i < s.to_best.size() && s.to_best[i] ? &*s.to_best[i] : nullptr;
    const auto z = d ? d->z() : std::nullopt;
    row.insert(row.end(), {d ? fixed(d->delta, 6) : "-", d ? fixed(d->error, 6) : "-",
                           z ? fixed(*z, 1) : "-"});
    // Cells follow the order of the header: background targets first, then signal targets, each in
    // the order of its array of points.
    for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
      row.push_back(point_cell(scan.cut_at_bkg[k], scan.sig_eff_at_bkg[k], true, scan));
    }
    for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
      row.push_back(point_cell(scan.cut_at_sig[k], scan.bkg_eff_at_sig[k], false, scan));
    }
    row.insert(row.end(), {fixed(scan.separation, 4), count(scan.signal), count(scan.background)});
    if (unlabelled) row.push_back(count(scan.unlabelled));
    if (non_finite) row.push_back(count(scan.non_finite));
    rows.push_back(row);
  }
  out += aligned(rows) + verdict(s);
  // A detail can exist without a named scan, as the best one is then used. The message about a
  // missing scan appears only when a tree count was asked for and no detail came back.
  if (run.detail) {
    out += "\n" + working_points(s, *run.detail);
    if (!run.detail->cuts.empty()) out += "\n" + cut_table(s, *run.detail);
  } else if (run.wanted_ntree) {
    out += "\nno scan with " + trees(*run.wanted_ntree) +
           " trees and both signal and background events\n";
  }
  return out + "\n";
}

std::string text_comparison(const std::vector<RunReport>& runs) {
  // Position of the run whose best scan has the largest ROC integral. Strict > leaves a tie with
  // the earlier run, and runs without a best scan cannot be chosen.
  std::optional<std::size_t> top;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunReport& r = runs[i];
    if (!r.summary || !r.summary->best) continue;
    const double area = *r.summary->scans[*r.summary->best].roc_integral;
    if (!top || area > *runs[*top].summary->scans[*runs[*top].summary->best].roc_integral) top = i;
  }
  std::vector<std::vector<std::string>> rows = {
      {"run", "best ROC int.", "s.e.", "at trees", "trees needed", "vs best run"}};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunReport& r = runs[i];
    if (!r.summary || !r.summary->best) {
      // Such a run keeps its row, with the last cell telling a file that could not be read from
      // one that has no usable scan.
      rows.push_back({r.label, "-", "-", "-", "-", r.summary ? "no ROC integral" : "unreadable"});
      continue;
    }
    const ScanStats& best = r.summary->scans[*r.summary->best];
    std::string versus = "best";
    // This run has a best scan, so the loop above must have set top and it can be dereferenced.
    // The top run itself keeps the word "best" and is not compared with itself.
    if (i != *top) {
      const auto d = compare_best(*r.summary, *runs[*top].summary);
      versus = difference(d, 6) + (d->paired ? ", paired" : ", unpaired");
    }
    rows.push_back({r.label, fixed(best.roc_integral, 5), fixed(best.roc_integral_error, 5),
                    trees(best.ntree), trees(r.summary->scans[*r.summary->fewest].ntree), versus});
  }
  return "comparison (trees needed: as in each run's verdict; vs best run: this run's best ROC\n"
         "integral minus the best run's, its standard error (DeLong) and z, paired when both\n"
         "runs scored the same events, row for row)\n" +
         aligned(rows, true);
}

// Eight leading columns, six for each working point, then seven closing ones; table_rows must fill
// them in this order.
std::string table_header(ReportFormat format) {
  std::vector<std::string> names = {"run",
                                    "file",
                                    "trees",
                                    "roc_integral",
                                    "roc_integral_error",
                                    "roc_integral_below_best",
                                    "roc_integral_below_best_error",
                                    "roc_integral_below_best_paired"};
  for (int p : kBkgEffPoints) {
    const std::string at = "_at_bkg_" + std::to_string(p) + "pct";
    // Repeated names are placeholders made distinct by the suffixes added below. The order is the
    // one point_fields writes: value, low end, high end, other efficiency, threshold, interpolated
    // value.
    for (const char* name :
         {"sig_eff_pct", "sig_eff_pct", "sig_eff_pct", "bkg_eff_pct", "threshold", "sig_eff_pct"}) {
      names.push_back(name + at);
    }
    // Counted back from the end, the six new names sit at size - 6 to size - 1, so - 5 and - 4 are
    // the second and third. For p = 10 they become sig_eff_pct_at_bkg_10pct_lo68 and
    // sig_eff_pct_at_bkg_10pct_hi68. Adding a name to the list shifts these positions.
    names[names.size() - 5] += "_lo68";
    names[names.size() - 4] += "_hi68";
    names.back() += "_interpolated";
  }
  for (int p : kSigEffPoints) {
    const std::string at = "_at_sig_" + std::to_string(p) + "pct";
    for (const char* name :
         {"bkg_eff_pct", "bkg_eff_pct", "bkg_eff_pct", "sig_eff_pct", "threshold", "bkg_eff_pct"}) {
      names.push_back(name + at);
    }
    names[names.size() - 5] += "_lo68";
    names[names.size() - 4] += "_hi68";
    names.back() += "_interpolated";
  }
  names.insert(names.end(), {"separation", "signal", "background", "unlabelled", "not_finite",
                             "best", "fewest"});
  return text::table_line(names, table_format(format));
}

namespace {

// Keeps a missing value missing, so that shortest() writes an empty field for it.
std::optional<double> pct(const std::optional<double>& e) {
  if (!e) return std::nullopt;
  return *e * 100;
}

// The six fields of one working point: the efficiency read, its 68 %
// interval, the other efficiency, the threshold, the interpolated value.
void point_fields(std::vector<std::string>& fields, const std::optional<Cut>& cut,
                  const std::optional<double>& interpolated, bool signal_axis,
                  const ScanStats& scan) {
  if (!cut) {
    // A missing cut still takes up its six fields; otherwise every later value in the line would
    // move under the wrong column.
    fields.insert(fields.end(), 6, "");
    return;
  }
  const uint64_t read = signal_axis ? cut->signal : cut->background;
  const uint64_t read_total = signal_axis ? scan.signal : scan.background;
  const uint64_t other = signal_axis ? cut->background : cut->signal;
  const uint64_t other_total = signal_axis ? scan.background : scan.signal;
  const Interval i = clopper_pearson(read, read_total);
  // The words "all" and "none" become an empty field below, which keeps the threshold column
  // numeric. The two cases can still be told apart by the efficiencies, 100 for the first and 0
  // for the second.
  const std::string t = threshold(*cut);
  fields.insert(fields.end(), {shortest(eff(read, read_total) * 100), shortest(i.lo * 100),
                               shortest(i.hi * 100), shortest(eff(other, other_total) * 100),
                               t == "none" || t == "all" ? "" : t, shortest(pct(interpolated))});
}

}  // namespace

std::string table_rows(const RunReport& run, ReportFormat format) {
  // An unreadable run adds no line at all, unlike in the text comparison, where it keeps a row.
  if (!run.summary) return "";
  const RunSummary& s = *run.summary;
  std::string out;
  for (std::size_t i = 0; i < s.scans.size(); ++i) {
    const ScanStats& scan = s.scans[i];
    const Difference* d = i < s.to_best.size() && s.to_best[i] ? &*s.to_best[i] : nullptr;
    std::vector<std::string> fields = {run.label,
                                       run.path,
                                       shortest(scan.ntree),
                                       shortest(scan.roc_integral),
                                       shortest(scan.roc_integral_error),
                                       d ? shortest(d->delta) : "",
                                       d ? shortest(d->error) : "",
                                       d ? (d->paired ? "1" : "0") : ""};
    for (std::size_t k = 0; k < kBkgEffPoints.size(); ++k) {
      point_fields(fields, scan.cut_at_bkg[k], scan.sig_eff_at_bkg[k], true, scan);
    }
    for (std::size_t k = 0; k < kSigEffPoints.size(); ++k) {
      point_fields(fields, scan.cut_at_sig[k], scan.bkg_eff_at_sig[k], false, scan);
    }
    // Comparing an optional with an index is false when the optional is empty, so a run without a
    // best scan gets 0 in both flag columns. One scan can carry both flags.
    fields.insert(fields.end(),
                  {shortest(scan.separation), count(scan.signal), count(scan.background),
                   count(scan.unlabelled), count(scan.non_finite), s.best == i ? "1" : "0",
                   s.fewest == i ? "1" : "0"});
    out += text::table_line(fields, table_format(format));
  }
  return out;
}

// These twenty names must stay in step with the fields built in cut_table_rows.
std::string cut_table_header(ReportFormat format) {
  const std::vector<std::string> names = {"run",
                                          "file",
                                          "trees",
                                          "cut",
                                          "threshold",
                                          "signal_selected",
                                          "background_selected",
                                          "s_expected",
                                          "b_expected",
                                          "sig_eff_pct",
                                          "sig_eff_pct_lo68",
                                          "sig_eff_pct_hi68",
                                          "bkg_eff_pct",
                                          "bkg_eff_pct_lo68",
                                          "bkg_eff_pct_hi68",
                                          "bkg_eff_pct_upper95",
                                          "purity_pct",
                                          "rejection",
                                          "s_over_sqrt_s_plus_b",
                                          "s_over_sqrt_b"};
  return text::table_line(names, table_format(format));
}

std::string cut_table_rows(const RunReport& run, ReportFormat format) {
  // A run without a detailed scan gives no lines, even if its summary was read.
  if (!run.summary || !run.detail) return "";
  const ScanDetail& d = *run.detail;
  const ScanStats& scan = run.summary->scans[d.scan];
  // Shared by the requested cuts and the most significant one, so both kinds of line have the same
  // columns.
  const auto row = [&](const std::string& name, const Cut& c) {
    const double S = static_cast<double>(c.signal) * d.signal_scale;
    const double B = static_cast<double>(c.background) * d.background_scale;
    const Interval is = clopper_pearson(c.signal, scan.signal);
    const Interval ib = clopper_pearson(c.background, scan.background);
    const double eb = eff(c.background, scan.background);
    const std::string t = threshold(c);
    // Intervals are written for zero counts too, and the 95 % limit for every count, where the
    // text table shows the limit only when nothing is selected. The rejection is left empty at
    // zero background instead of being given as a bound; 100 divided by the bkg_eff_pct_upper95
    // field gives that bound.
    const std::vector<std::string> fields = {
        run.label,
        run.path,
        shortest(scan.ntree),
        name,
        t == "none" || t == "all" ? "" : t,
        count(c.signal),
        count(c.background),
        shortest(S),
        shortest(B),
        shortest(eff(c.signal, scan.signal) * 100),
        shortest(is.lo * 100),
        shortest(is.hi * 100),
        shortest(eb * 100),
        shortest(ib.lo * 100),
        shortest(ib.hi * 100),
        shortest(upper_limit(c.background, scan.background) * 100),
        S + B > 0 ? shortest(S / (S + B) * 100) : "",
        eb > 0 ? shortest(1 / eb) : "",
        S + B > 0 ? shortest(S / std::sqrt(S + B)) : "",
        B > 0 ? shortest(S / std::sqrt(B)) : ""};
    return text::table_line(fields, table_format(format));
  };
  std::string out;
  // Lines keep the order in which the cuts were requested, and repeated requests give repeated
  // lines.
  for (const auto& [request, cut] : d.cuts) out += row(request.text, cut);
  if (d.most_significant) out += row("max S/sqrt(S+B)", *d.most_significant);
  return out;
}

}  // namespace bdt::summary
