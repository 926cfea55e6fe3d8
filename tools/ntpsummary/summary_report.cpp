#include "tools/ntpsummary/summary_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "tools/text/table_format.h"

namespace bdt::summary {
namespace {

std::string fixed(const std::optional<double>& value, int decimals) {
  if (!value) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, *value);
  return text;
}

std::string percent(const std::optional<double>& fraction) {
  return fraction ? fixed(*fraction * 100, 2) : "-";
}

std::string count(uint64_t n) { return std::to_string(n); }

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

// Rows of cells written with every column right-aligned to its widest cell,
// two blanks apart.
std::string aligned(const std::vector<std::vector<std::string>>& rows, bool first_left = false) {
  std::vector<std::size_t> width;
  for (const auto& row : rows) {
    width.resize(std::max(width.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string pad(width[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      line += (first_left && c == 0) ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

text::TableFormat table_format(ReportFormat format) {
  return format == ReportFormat::tsv ? text::TableFormat::tsv : text::TableFormat::csv;
}

bool any_unlabelled(const RunSummary& s) {
  return std::any_of(s.scans.begin(), s.scans.end(),
                     [](const ScanStats& scan) { return scan.unlabelled > 0; });
}

std::string verdict(const RunSummary& s) {
  if (!s.best) return "no scan has both signal and background events: no ROC integral\n";
  const ScanStats& best = s.scans[*s.best];
  const ScanStats& fewest = s.scans[*s.fewest];
  return "best: " + trees(best.ntree) + " trees, ROC integral " + fixed(best.roc_integral, 5) +
         " +- " + fixed(best.roc_integral_error, 5) + "\n" +
         "fewest trees within one standard error (Hanley-McNeil) of the best: " +
         trees(fewest.ntree) + " trees, ROC integral " + fixed(fewest.roc_integral, 5) + "\n";
}

}  // namespace

std::string text_key() {
  return "sig@bkgX%: signal efficiency (%) at background efficiency X %; bkg@sigY%: the\n"
         "reverse; s.e.: standard error of the ROC integral (Hanley-McNeil).\n\n";
}

std::string text_run(const RunReport& run) {
  std::string out = run.label == run.path ? run.label : run.label + " (" + run.path + ")";
  if (!run.summary) return out + ": unreadable\n\n";
  const RunSummary& s = *run.summary;
  if (s.scans.empty()) return out + ": no scans (ntuple 12 has no rows)\n\n";
  out += ": " + std::to_string(s.scans.size()) + (s.scans.size() == 1 ? " scan\n" : " scans\n");

  const bool unlabelled = any_unlabelled(s);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header = {"trees", "ROC int.", "s.e."};
  for (int p : bkg_eff_points) header.push_back("sig@bkg" + std::to_string(p) + "%");
  for (int p : sig_eff_points) header.push_back("bkg@sig" + std::to_string(p) + "%");
  header.insert(header.end(), {"separation", "signal", "background"});
  if (unlabelled) header.push_back("unlabelled");
  rows.push_back(header);
  for (const ScanStats& scan : s.scans) {
    std::vector<std::string> row = {trees(scan.ntree), fixed(scan.roc_integral, 5),
                                    fixed(scan.roc_integral_error, 5)};
    for (const auto& e : scan.sig_eff_at_bkg) row.push_back(percent(e));
    for (const auto& e : scan.bkg_eff_at_sig) row.push_back(percent(e));
    row.insert(row.end(), {fixed(scan.separation, 4), count(scan.signal), count(scan.background)});
    if (unlabelled) row.push_back(count(scan.unlabelled));
    rows.push_back(row);
  }
  return out + aligned(rows) + verdict(s) + "\n";
}

std::string text_comparison(const std::vector<RunReport>& runs) {
  std::optional<double> top;
  for (const RunReport& r : runs) {
    if (r.summary && r.summary->best) {
      const double area = *r.summary->scans[*r.summary->best].roc_integral;
      if (!top || area > *top) top = area;
    }
  }
  std::vector<std::vector<std::string>> rows = {
      {"run", "best ROC int.", "s.e.", "at trees", "trees needed", "vs best"}};
  for (const RunReport& r : runs) {
    if (!r.summary || !r.summary->best) {
      rows.push_back({r.label, "-", "-", "-", "-", r.summary ? "no ROC integral" : "unreadable"});
      continue;
    }
    const ScanStats& best = r.summary->scans[*r.summary->best];
    const double area = *best.roc_integral;
    rows.push_back({r.label, fixed(area, 5), fixed(best.roc_integral_error, 5), trees(best.ntree),
                    trees(r.summary->scans[*r.summary->fewest].ntree),
                    area == *top ? "best" : fixed(area - *top, 5)});
  }
  return "comparison (trees needed: the fewest within one standard error of the run's best)\n" +
         aligned(rows, true);
}

std::string table_header(ReportFormat format) {
  std::vector<std::string> names = {"run", "file", "trees", "roc_integral", "roc_integral_error"};
  for (int p : bkg_eff_points) names.push_back("sig_eff_at_bkg_" + std::to_string(p) + "pct");
  for (int p : sig_eff_points) names.push_back("bkg_eff_at_sig_" + std::to_string(p) + "pct");
  names.insert(names.end(), {"separation", "signal", "background", "unlabelled", "best", "fewest"});
  return text::table_line(names, table_format(format));
}

std::string table_rows(const RunReport& run, ReportFormat format) {
  if (!run.summary) return "";
  const RunSummary& s = *run.summary;
  const auto percent_value = [](const std::optional<double>& e) -> std::optional<double> {
    if (!e) return std::nullopt;
    return *e * 100;
  };
  std::string out;
  for (std::size_t i = 0; i < s.scans.size(); ++i) {
    const ScanStats& scan = s.scans[i];
    std::vector<std::string> fields = {run.label, run.path, shortest(scan.ntree),
                                       shortest(scan.roc_integral),
                                       shortest(scan.roc_integral_error)};
    for (const auto& e : scan.sig_eff_at_bkg) fields.push_back(shortest(percent_value(e)));
    for (const auto& e : scan.bkg_eff_at_sig) fields.push_back(shortest(percent_value(e)));
    fields.insert(fields.end(),
                  {shortest(scan.separation), count(scan.signal), count(scan.background),
                   count(scan.unlabelled), s.best == i ? "1" : "0", s.fewest == i ? "1" : "0"});
    out += text::table_line(fields, table_format(format));
  }
  return out;
}

}  // namespace bdt::summary
