// Rows as CSV or TSV text: a header line of column names, then one line per
// row, values as shortest decimals or as hex bit patterns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/ntpdump/output_sink.h"

namespace bdt::ntp {

enum class TableFormat { csv, tsv };
enum class ValueStyle { decimal, hex };

class TableWriter {
 public:
  TableWriter(OutputSink& out, TableFormat format, ValueStyle style);

  void header(const std::vector<std::string>& names);
  void row(std::span<const uint32_t> bits);

 private:
  OutputSink& out_;
  TableFormat format_;
  ValueStyle style_;
  char separator_;
};

// A column name as one field: CSV quotes it when it holds a separator, quote
// or line break (doubling quotes); TSV, which has no quoting, turns control
// characters into '?'.
std::string header_field(const std::string& name, TableFormat format);

}  // namespace bdt::ntp
