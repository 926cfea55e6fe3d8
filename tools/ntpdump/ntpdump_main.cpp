// ntpdump: lists the ntuples of an HBOOK file, or writes one ntuple's rows as
// CSV/TSV. Exit status 0 on success, 1 when the file cannot be read, 2 for a
// usage error.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/run_main.h"
#include "tools/ntpdump/cli_options.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/text/output_sink.h"
#include "tools/text/table_writer.h"

namespace bdt::ntp {
namespace {

using text::OutputSink;

constexpr int kExitOk = 0, kExitBadFile = 1;

// Titles come from the file: quote them and make control bytes visible.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      static constexpr char kHexDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kHexDigits[u >> 4];
      out += kHexDigits[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

void list_ntuples(const NtupleFile& file, OutputSink& out) {
  for (const NtupleInfo& nt : file.ntuples()) {
    out.write("ntuple " + std::to_string(nt.id) + "  entries " + std::to_string(nt.entries) +
              "  title \"" + printable(nt.title) + "\"\n  tags");
    for (const std::string& tag : nt.tags) out.write(" " + printable(tag));
    out.write("\n");
  }
}

std::string known_ids(const NtupleFile& file) {
  std::string ids;
  for (const NtupleInfo& nt : file.ntuples())
    ids += (ids.empty() ? "" : ", ") + std::to_string(nt.id);
  return ids.empty() ? "none" : ids;
}

void write_rows(const NtupleFile& file, const CliOptions& options, OutputSink& out) {
  const NtupleInfo* nt = file.find(*options.id);
  if (nt == nullptr) {
    throw Error("no ntuple " + std::to_string(*options.id) + " (ntuples: " + known_ids(file) + ")");
  }
  // A range past the end is a mistake worth a message, not an empty table.
  if (options.rows_given && options.first_row > nt->entries) {
    throw Error("--rows starts at row " + std::to_string(options.first_row) + ", but ntuple " +
                std::to_string(nt->id) +
                (nt->entries == 0 ? std::string(" has no rows")
                                  : " has " + std::to_string(nt->entries) +
                                        (nt->entries == 1 ? " row" : " rows")));
  }
  text::TableWriter table(out, options.format, options.style, nt->columns);
  table.header(nt->tags);
  RowReader rows = file.rows(*nt, options.first_row, options.last_row);
  try {
    for (auto row = rows.next(); !row.empty(); row = rows.next()) table.row(row);
  } catch (const Error&) {
    table.finish();  // the rows before the damage are still worth having
    throw;
  }
  table.finish();
}

// After a salvage: what was recovered and what is lost, one line each.
void report_salvage(const std::string& path, const Completeness& completeness) {
  std::fprintf(stderr, "ntpdump: %s: %s\n", path.c_str(), completeness.message().c_str());
  for (const UnfinishedNtuple& u : completeness.unfinished) {
    const std::string id = std::to_string(u.id);
    if (!u.has_header) {
      std::fprintf(stderr,
                   "ntpdump: %s: ntuple %s has no header: its columns are unknown, its rows "
                   "are lost\n",
                   path.c_str(), id.c_str());
      continue;
    }
    const std::string buffers =
        u.complete_buffers == u.buffer_keys
            ? "all " + std::to_string(u.buffer_keys) + " of its row buffers"
            : std::to_string(u.complete_buffers) + " of its " + std::to_string(u.buffer_keys) +
                  " row buffers; buffer " + std::to_string(u.complete_buffers + 1) +
                  (completeness.cut_short ? " is damaged or cut off" : " is damaged");
    std::fprintf(stderr, "ntpdump: %s: salvaged %llu rows of ntuple %s (%s); the rest is lost\n",
                 path.c_str(), static_cast<unsigned long long>(u.salvaged_rows), id.c_str(),
                 buffers.c_str());
  }
}

// What the file could not give, or standard output could not take.
int report_failure(const std::string& path, const std::exception& e) {
  std::fprintf(stderr, "ntpdump: %s: %s\n", path.c_str(), e.what());
  return kExitBadFile;
}

int dump(const CliOptions& options) {
  OutputSink out(STDOUT_FILENO);
  try {
    const NtupleFile file =
        NtupleFile::open(options.file, options.salvage ? Unfinished::salvage : Unfinished::refuse);
    if (options.id) {
      write_rows(file, options, out);
    } else {
      list_ntuples(file, out);
    }
    out.flush();
    // Salvaged rows are written as usual, but the file is not whole.
    if (!file.completeness().whole()) {
      report_salvage(options.file, file.completeness());
      return kExitBadFile;
    }
  } catch (const Error& e) {
    // Rows written before the damage was found are still worth having.
    try {
      out.flush();
    } catch (const text::WriteError&) {}
    return report_failure(options.file, e);
  } catch (const text::WriteError& e) { return report_failure(options.file, e); }
  return kExitOk;
}

}  // namespace
}  // namespace bdt::ntp

int main(int argc, char** argv) {
  using namespace bdt;
  return cli::run_main(ntp::kProgram, argc, argv,
                       [](const cli::CommandLine& cl) { return ntp::dump(ntp::read_options(cl)); });
}
