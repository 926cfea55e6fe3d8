/*
 * Builds each message as one stderr line and limits repeats through two variables shared by all
 * callers: misuse is counted and cut off, while the first file failure sets a flag that silences
 * later ones until reset_diagnostics(). Misuse leaves that flag alone, so hbook_layer_failed()
 * tells of file failures only.
 */
#include "hbook/diagnostics.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "hbook_api/hbook_status.h"

namespace bdt::hbook {

namespace {

constexpr int kMisuseLinesShown = 20;

int misuse_lines = 0;
bool failed = false;

void print_line(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

void report_misuse(std::string_view routine, std::string_view what) {
  ++misuse_lines;
  if (misuse_lines > kMisuseLinesShown) return;
  std::string line = "hbook: ";
  line += routine;
  line += ": ";
  line += what;
  // With a limit of 20, calls 1 to 19 print plainly, call 20 adds this notice, and from call 21 on
  // only the count grows.
  if (misuse_lines == kMisuseLinesShown) line += " (further such messages suppressed)";
  print_line(line);
}

void report_file_failure(std::string_view path, std::string_view action, int error_number) {
  std::string what(action);
  what += ": ";
  what += std::strerror(error_number);
  report_file_failure(path, what);
}

void report_file_failure(std::string_view path, std::string_view what) {
  if (failed) return;
  failed = true;
  std::string line = "hbook: ";
  line += path;
  line += ": ";
  line += what;
  print_line(line);
}

bool file_failed() { return failed; }

void reset_diagnostics() {
  misuse_lines = 0;
  failed = false;
}

}  // namespace bdt::hbook

bool hbook_layer_failed() { return bdt::hbook::file_failed(); }
