/*
 * Turns the already split command line of ntpdump into a CliOptions, or throws a UsageError that
 * quotes the offending text. The options are read first, then the operands, because whether row
 * options are allowed depends on an ntuple ID being present. Number parsing is strict: the whole
 * text has to be consumed, so trailing characters are errors. Nothing here opens the file, so
 * whether the ID and rows exist is checked later, when the rows are written.
 */
#include "tools/ntpdump/cli_options.h"

#include <charconv>
#include <limits>
#include <string_view>

namespace bdt::ntp {
namespace {

constexpr std::string_view kUsage =
    "Usage: ntpdump [OPTIONS] FILE [ID]\n"
    "List the ntuples of an HBOOK file, or write the rows of ntuple ID as CSV.\n"
    "\n"
    "  -f, --format=csv|tsv   row output format (default csv)\n"
    "  -r, --rows=FIRST:LAST  only rows FIRST..LAST, 1-based and inclusive; either\n"
    "                         may be left out (100: or :50); N alone means N:N\n"
    "  -x, --hex              write values as 8-hex-digit IEEE bit patterns\n"
    "      --salvage          read a file the writing run did not finish (e.g. one\n"
    "                         that outgrew its record quota): every complete row\n"
    "                         buffer, in order; says on standard error how many\n"
    "                         rows of each ntuple were recovered (exit status 1)\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Values are the shortest decimals that read back to the same float; NaN is\n"
    "written as nan, infinities as inf and -inf.\n"
    "Exit status: 0 success, 1 unreadable, damaged or unfinished file or rows the\n"
    "ntuple does not have, 2 usage error.\n";

// Gives nullopt for empty text, trailing characters and overflow alike, so a caller that wants to
// tell them apart has to look at the text again. from_chars takes a leading minus for signed
// types, but no plus sign and no blanks.
template <typename Int>
std::optional<Int> parse_integer(std::string_view text) {
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Parses one end of a range; `range` is the whole argument and serves only the messages.
uint64_t parse_row_number(std::string_view text, const std::string& range) {
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  const std::string invalid = "invalid row range '" + range + "': ";
  // On overflow from_chars still moves `end` past all the digits, so a number that is too large
  // can be told from text that is not a number.
  const bool digits = !text.empty() && end == text.data() + text.size();
  if (digits && ec == std::errc::result_out_of_range) {
    throw cli::UsageError{invalid + "row " + std::string(text) + " is out of range (at most " +
                          std::to_string(std::numeric_limits<uint64_t>::max()) + ")"};
  }
  if (!digits || ec != std::errc() || n == 0) {
    throw cli::UsageError{invalid + "rows are numbered from 1"};
  }
  return n;
}

// An end left out keeps its default: "100:" runs to the largest uint64_t, ":50" starts at 1, and
// ":" alone selects every row. In "1:2:3" the second part is "2:3", which parse_row_number rejects
// at the colon.
void parse_rows(const std::string& range, CliOptions& options) {
  const auto colon = range.find(':');
  if (colon == std::string::npos) {
    options.first_row = options.last_row = parse_row_number(range, range);
    return;
  }
  const std::string_view first(range.data(), colon);
  const std::string_view last(range.data() + colon + 1, range.size() - colon - 1);
  if (!first.empty()) options.first_row = parse_row_number(first, range);
  if (!last.empty()) options.last_row = parse_row_number(last, range);
  if (options.first_row > options.last_row) {
    throw cli::UsageError{"invalid row range '" + range + "': FIRST is after LAST"};
  }
}

text::TableFormat parse_format(const std::string& name) {
  if (name == "csv") return text::TableFormat::csv;
  if (name == "tsv") return text::TableFormat::tsv;
  throw cli::UsageError{"unknown format '" + name + "' (csv or tsv)"};
}

constexpr cli::OptionDef kOptions[] = {
    {"format", 'f', true},
    {"rows", 'r', true},
    {"hex", 'x', false},
    {"salvage", 0, false},
};

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this file.
const cli::Program kProgram{"ntpdump", kUsage, kOptions};

CliOptions read_options(const cli::CommandLine& parsed) {
  CliOptions options;
  bool row_options = false;
  for (const cli::GivenOption& o : parsed.options) {
    if (o.name == "salvage") {
      options.salvage = true;
      continue;  // a whole-file option, for the listing too
    }
    if (o.name == "hex") {
      options.style = text::ValueStyle::hex;
    } else if (o.name == "format") {
      options.format = parse_format(o.value);
    } else if (o.name == "rows") {
      parse_rows(o.value, options);
      // Lets write_rows tell a range the user asked for from the defaults, so that an empty ntuple
      // is an error only in the first case.
      options.rows_given = true;
    }
    // Reached by format, rows and hex, but not by salvage, which has already continued.
    row_options = true;
  }
  const std::vector<std::string>& positional = parsed.operands;
  if (positional.empty()) throw cli::UsageError{"missing FILE"};
  if (positional.size() > 2) throw cli::UsageError{"too many arguments: " + positional[2]};
  options.file = positional[0];
  if (positional.size() == 2) {
    const auto id = parse_integer<int32_t>(positional[1]);
    // The sign is dropped so that only digits remain to be checked: 3000000000 is all digits yet
    // fails to parse, so it is out of range, while "12x" and a lone "-" are reported as not an
    // integer.
    const std::string_view digits =
        std::string_view(positional[1]).substr(positional[1].starts_with('-') ? 1 : 0);
    if (!id && !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
      throw cli::UsageError{"ID " + positional[1] + " is out of range (a 32-bit integer)"};
    }
    if (!id) throw cli::UsageError{"ID must be an integer, not '" + positional[1] + "'"};
    options.id = *id;
  } else if (row_options) {
    throw cli::UsageError{"--format, --rows and --hex apply to rows: give an ntuple ID"};
  }
  return options;
}

}  // namespace bdt::ntp
