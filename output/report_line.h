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

class ReportLine {
 public:
  explicit ReportLine(const char* label) : text_(" ") { text_ += label; }
  ReportLine& integer(int32_t value) {
    text_ += format_integer(value);
    return *this;
  }
  ReportLine& real(float value) {
    text_ += format_real(value);
    return *this;
  }
  const std::string& text() const { return text_; }
  void print() const;  // the line and its line feed, on standard output

 private:
  std::string text_;
};

}  // namespace bdt
