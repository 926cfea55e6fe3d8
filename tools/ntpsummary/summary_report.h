// The text ntpsummary writes: per run an aligned table of its scans and the
// verdict (best scan, fewest trees within the uncertainty), and with several
// runs a comparison; or, for scripts, one CSV/TSV table of every scan of
// every run with the verdict as two flag columns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/ntpsummary/run_summary.h"
#include "tools/ntpsummary/scan_detail.h"

namespace bdt::summary {

enum class ReportFormat { text, csv, tsv };

struct RunReport {
  std::string label;
  std::string path;
  std::optional<RunSummary> summary;   // none: the file could not be read
  std::optional<ScanDetail> detail;    // the scan looked at closely, if any
  std::optional<double> wanted_ntree;  // the scan asked for (--scan), to say when it is missing
};

// The lines explaining the column names and marks of the text tables.
std::string text_key();

// One run's table, verdict, working points of the detailed scan and the
// cuts asked for (text), ending with a blank line.
std::string text_run(const RunReport& run);

// The comparison of several runs (text): best ROC integral, where it is
// reached, the trees needed, the difference to the best run with its error.
std::string text_comparison(const std::vector<RunReport>& runs);

// CSV/TSV: the header line, and the lines of one run (none when unreadable).
std::string table_header(ReportFormat format);
std::string table_rows(const RunReport& run, ReportFormat format);

// CSV/TSV of the cuts asked for (one line per cut and run, the most
// significant cut last): the header, and the lines of one run.
std::string cut_table_header(ReportFormat format);
std::string cut_table_rows(const RunReport& run, ReportFormat format);

}  // namespace bdt::summary
