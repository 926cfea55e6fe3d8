// Report lines in the classic free-format layout that scripts reading the
// legacy output rely on: one leading blank, the label, then every INTEGER
// right-aligned in 12 columns and every REAL in 17 columns.
//
// A REAL carries 9 significant digits: fixed form followed by 4 blanks when
// 0.1 <= |x| < 1e9 after rounding (or x is zero), exponent form otherwise;
// NaN, Infinity and -Infinity are right-aligned.
#pragma once

#include <cstdint>
#include <string>

namespace bdt {

std::string format_integer(int32_t value);  // 12 columns
std::string format_real(float value);       // 17 columns

// The same columns written at `out`, which has room for them; return the end.
char* put_integer(char* out, int32_t value);
char* put_real(char* out, float value);

class ReportLine {
 public:
  explicit ReportLine(const char* label) : text_(" ") { text_ += label; }
  ReportLine& integer(int32_t value);
  ReportLine& real(float value);
  const std::string& text() const { return text_; }
  void print() const;  // the line and its line feed, on standard output

 private:
  std::string text_;
};

// Flushes the report lines to standard output. False when any of them could
// not be written (a full disk, a closed pipe whose SIGPIPE is ignored); the
// first call that finds it says so on standard error, once.
bool report_delivered();

}  // namespace bdt
