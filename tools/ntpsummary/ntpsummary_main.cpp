// ntpsummary: how good an ensemble is, how many trees it needs, and which of
// several runs is better, from the trelvander.ntp files alone. Exit status 0
// on success, 1 when a file cannot be read (the others are still
// summarised), 2 for a usage error.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bdteval/version.h"
#include "tools/cli/gnu_options.h"
#include "tools/ntpdump/output_sink.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/command_line.h"
#include "tools/ntpsummary/run_labels.h"
#include "tools/ntpsummary/run_summary.h"
#include "tools/ntpsummary/summary_report.h"

namespace bdt::summary {
namespace {

constexpr int exit_ok = 0, exit_bad_file = 1;

int run(const std::vector<std::string>& args) {
  CommandLine cl;
  try {
    cl = parse_command_line(args);
  } catch (const UsageError& e) { return cli::report_usage_error("ntpsummary", e.message); }
  ntp::OutputSink out(STDOUT_FILENO);
  int status = exit_ok;
  try {
    if (cl.help || cl.version) {
      out.write(cl.help ? std::string(usage_text) : version_line("ntpsummary") + "\n");
      out.flush();
      return exit_ok;
    }
    const std::vector<std::string> labels = run_labels(cl.files, cl.labels);
    std::vector<RunReport> runs;
    const bool cut_table = !cl.detail.cuts.empty() && cl.format != ReportFormat::text;
    if (cl.format == ReportFormat::text) {
      out.write(text_key());
    } else {
      out.write(cut_table ? cut_table_header(cl.format) : table_header(cl.format));
    }
    for (std::size_t i = 0; i < cl.files.size(); ++i) {
      RunReport report{labels[i], cl.files[i], std::nullopt, std::nullopt, cl.detail.ntree};
      try {
        report.summary =
            summarise_run_in_detail(ntp::NtupleFile::open(cl.files[i]), cl.detail, report.detail);
      } catch (const ntp::Error& e) {
        out.flush();  // what came before stays before the message
        std::fprintf(stderr, "ntpsummary: %s: %s\n", cl.files[i].c_str(), e.what());
        status = exit_bad_file;
      }
      out.write(cl.format == ReportFormat::text ? text_run(report)
                : cut_table                     ? cut_table_rows(report, cl.format)
                                                : table_rows(report, cl.format));
      runs.push_back(std::move(report));
    }
    if (cl.format == ReportFormat::text && runs.size() > 1) out.write(text_comparison(runs));
    out.flush();
  } catch (const ntp::Error& e) {  // standard output failed
    std::fprintf(stderr, "ntpsummary: %s\n", e.what());
    return exit_bad_file;
  }
  return status;
}

}  // namespace
}  // namespace bdt::summary

int main(int argc, char** argv) {
  return bdt::summary::run(std::vector<std::string>(argv + 1, argv + argc));
}
