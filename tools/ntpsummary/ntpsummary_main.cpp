// ntpsummary: how good an ensemble is, how many trees it needs, and which of
// several runs is better, from the trelvander.ntp files alone. Exit status 0
// on success, 1 when a file cannot be read (the others are still
// summarised), 2 for a usage error.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/run_main.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/ntpsummary/command_line.h"
#include "tools/ntpsummary/run_labels.h"
#include "tools/ntpsummary/run_summary.h"
#include "tools/ntpsummary/summary_report.h"
#include "tools/text/output_sink.h"

namespace bdt::summary {
namespace {

constexpr int kExitOk = 0, kExitBadFile = 1;

int summarise(const CommandLine& cl) {
  text::OutputSink out(STDOUT_FILENO);
  int status = kExitOk;
  try {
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
        status = kExitBadFile;
      }
      out.write(cl.format == ReportFormat::text ? text_run(report)
                : cut_table                     ? cut_table_rows(report, cl.format)
                                                : table_rows(report, cl.format));
      runs.push_back(std::move(report));
    }
    if (cl.format == ReportFormat::text && runs.size() > 1) out.write(text_comparison(runs));
    out.flush();
  } catch (const text::WriteError& e) {
    std::fprintf(stderr, "ntpsummary: %s\n", e.what());
    return kExitBadFile;
  }
  return status;
}

}  // namespace
}  // namespace bdt::summary

int main(int argc, char** argv) {
  using namespace bdt;
  return cli::run_main(summary::kProgram, argc, argv, [](const cli::CommandLine& cl) {
    return summary::summarise(summary::read_command_line(cl));
  });
}
