/*
 * Turns the options and operands already split up by the cli layer into the typed settings of a
 * summary run. read_command_line goes through the given options in order and hands each value to a
 * small parser, which either returns a checked value or throws cli::UsageError quoting the text.
 * Rules that span several arguments, such as distinct labels and the number of files, are checked
 * after that loop, once everything has been collected.
 */
#include "tools/ntpsummary/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace bdt::summary {
namespace {

// A new option needs its text here, an entry in kOptions and a branch in read_command_line, which
// passes over a name it has no branch for.
constexpr std::string_view kUsage =
    "Usage: ntpsummary [OPTIONS] FILE [FILE...]\n"
    "Summarise how well a boosted-tree ensemble separates signal from background,\n"
    "scan by scan, from the trelvander.ntp files bdteval wrote: the ROC integral\n"
    "and its standard error, signal efficiency at 1, 10 and 30 % background\n"
    "efficiency, background efficiency at 30, 50, 70, 80, 90 and 95 % signal\n"
    "efficiency, the separation and the event counts; then the best scan, and the\n"
    "fewest trees whose ROC integral is below the best one's by at most one\n"
    "standard error of the difference (DeLong, paired on the same events), and the\n"
    "working points of the best scan with their cuts. With several files, a\n"
    "comparison of the runs follows.\n"
    "\n"
    "  -f, --format=text|csv|tsv  output format (default text: aligned tables);\n"
    "                             csv and tsv give one table of every scan of every\n"
    "                             file, the verdict as the columns best and fewest\n"
    "  -l, --label=NAME           name of the next FILE's run (repeat per file;\n"
    "                             default: the file name, or its folder's name when\n"
    "                             the file names are the same); labels must differ\n"
    "  -s, --scan=TREES           the scan whose working points are listed and\n"
    "                             whose cuts are evaluated (default: the best)\n"
    "  -c, --cut=SCORE            evaluate the cut \"score >= SCORE\" (repeatable)\n"
    "  -t, --target=sig=F|bkg=F   evaluate the cut with the least background keeping\n"
    "                             at least the fraction F of the signal (sig=0.9, or\n"
    "                             90%), or the most signal keeping at most F of the\n"
    "                             background (bkg=0.01) (repeatable)\n"
    "      --signal-yield=N       expected signal events before any cut: S and B\n"
    "      --background-yield=M   of the cut table are the selected shares of these\n"
    "                             (default: the sample's own counts)\n"
    "                             With --cut or --target, csv and tsv give the cut\n"
    "                             table instead of the scan table.\n"
    "  -h, --help                 show this help and exit\n"
    "      --version              show the version and exit\n"
    "\n"
    "Each working point is the best cut \"score >= threshold\" the scores allow, with\n"
    "exact (Clopper-Pearson) 68 % intervals; the value interpolated between cuts is\n"
    "given beside it. Scores rank as the cut scan selects: NaN below everything,\n"
    "then -inf, the finite scores, +inf; ties count one half in the ROC integral.\n"
    "Only labels +1 (signal) and -1 (background) count; other rows are counted apart.\n"
    "Exit status: 0 success, 1 a file unreadable or damaged (the others are still\n"
    "summarised), 2 usage error.\n";

// Names must match exactly, so "CSV" or an empty name is a usage error.
ReportFormat parse_format(const std::string& name) {
  if (name == "text") return ReportFormat::text;
  if (name == "csv") return ReportFormat::csv;
  if (name == "tsv") return ReportFormat::tsv;
  throw cli::UsageError{"unknown format '" + name + "' (text, csv or tsv)"};
}

// A number in full, finite; `what` names it in the message.
double parse_number(const std::string& text, const std::string& what) {
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would look like a failure.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Empty text needs its own test, since `end` then equals both the start and the end of the
  // string. Comparing `end` refuses trailing characters as in "12x", ERANGE catches overflow as in
  // "1e999", and isfinite refuses "inf" and "nan", which strtod accepts.
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE ||
      !std::isfinite(value)) {
    throw cli::UsageError{what + ": '" + text + "' is not a finite number"};
  }
  return value;
}

// A fraction from 0 to 1 as decimal digits ("0.9", ".01", "1") or per cent
// ("90%"), kept exact as digits over a power of ten.
Fraction parse_fraction(const std::string& text, const std::string& what) {
  // The result is not reduced: "0.90" becomes 90/100, and "12.5%" becomes 125/10 from its digits
  // and then 125/1000 from the per cent sign.
  std::string digits = text;
  const bool per_cent = !digits.empty() && digits.back() == '%';
  if (per_cent) digits.pop_back();
  Fraction f{0, 1};
  bool any = false, point = false;
  // A digit is taken only while both parts are at most 10^9, so the numerator ends no higher than
  // 10^10 + 9 and the denominator, with the per cent factor, no higher than 10^12. A longer number
  // is refused, not rounded. A second point, a sign or an exponent also ends in the error branch.
  for (char c : digits) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9' && f.den <= 1'000'000'000 && f.num <= 1'000'000'000) {
      f.num = f.num * 10 + static_cast<uint64_t>(c - '0');
      if (point) f.den *= 10;
      any = true;
    } else {
      throw cli::UsageError{what + ": '" + text + "' is not a fraction (0.9, or 90%)"};
    }
  }
  if (per_cent) f.den *= 100;
  // `any` refuses text without a digit, such as "." or "%", which would otherwise pass as 0. The
  // comparison refuses "1.5" (15/10) and "150%" (150/100) but lets "100%" through.
  if (!any || f.num > f.den) {
    throw cli::UsageError{what + ": '" + text + "' is not a fraction from 0 to 1 (0.9, or 90%)"};
  }
  return f;
}

CutRequest parse_target(const std::string& text) {
  CutRequest r;
  r.text = text;
  // Without an equals sign, substr(0, npos) yields the whole text, which is harmless; the
  // substr(eq + 1) below is reached only once the sign is known to be there.
  const std::size_t eq = text.find('=');
  const std::string side = text.substr(0, eq);
  if (eq == std::string::npos || (side != "sig" && side != "bkg")) {
    throw cli::UsageError{"--target: '" + text + "' is not sig=FRACTION or bkg=FRACTION"};
  }
  r.kind = side == "sig" ? CutRequest::Kind::signal : CutRequest::Kind::background;
  r.target = parse_fraction(text.substr(eq + 1), "--target");
  return r;
}

CutRequest parse_cut(const std::string& text) {
  CutRequest r;
  r.kind = CutRequest::Kind::score;
  // The threshold is narrowed to float, while the text below keeps the digits as they were typed.
  r.score = static_cast<float>(parse_number(text, "--cut"));
  r.text = "score >= " + text;
  return r;
}

double parse_yield(const std::string& text, const std::string& what) {
  const double value = parse_number(text, what);
  // Zero is refused as well as negative numbers; infinities and NaN have already been stopped by
  // parse_number.
  if (!(value > 0)) throw cli::UsageError{what + ": '" + text + "' is not a positive number"};
  return value;
}

// The names must equal the strings compared in read_command_line. The two yields have no short
// letter, hence the 0.
constexpr cli::OptionDef kOptions[] = {{"format", 'f', true},        {"label", 'l', true},
                                       {"scan", 's', true},          {"cut", 'c', true},
                                       {"target", 't', true},        {"signal-yield", 0, true},
                                       {"background-yield", 0, true}};

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this source file.
const cli::Program kProgram{"ntpsummary", kUsage, kOptions};

CommandLine read_command_line(const cli::CommandLine& parsed) {
  CommandLine cl;
  // For the format, the scan and the yields a repeated option overwrites the earlier value, so the
  // last one wins. Labels accumulate, and --cut and --target share one list, which keeps them in
  // the order given.
  for (const cli::GivenOption& o : parsed.options) {
    if (o.name == "format") {
      cl.format = parse_format(o.value);
    } else if (o.name == "label") {
      cl.labels.push_back(o.value);
    } else if (o.name == "scan") {
      cl.detail.ntree = parse_number(o.value, o.spelled);
    } else if (o.name == "cut") {
      cl.detail.cuts.push_back(parse_cut(o.value));
    } else if (o.name == "target") {
      cl.detail.cuts.push_back(parse_target(o.value));
    } else if (o.name == "signal-yield") {
      cl.detail.signal_yield = parse_yield(o.value, o.spelled);
    } else if (o.name == "background-yield") {
      cl.detail.background_yield = parse_yield(o.value, o.spelled);
    }
  }
  // Only labels given by option are compared here; names that come from the files by default are
  // not known at this point.
  std::set<std::string> seen;
  for (const std::string& label : cl.labels) {
    if (!seen.insert(label).second) {
      throw cli::UsageError{"the label '" + label + "' is given twice: runs must be told apart"};
    }
  }
  cl.files = parsed.operands;
  if (cl.files.empty()) throw cli::UsageError{"missing FILE"};
  // Fewer labels than files is accepted. Labels and files are kept as separate lists, so where a
  // label stood among the files is not recorded.
  if (cl.labels.size() > cl.files.size()) {
    throw cli::UsageError{std::to_string(cl.labels.size()) + " labels for " +
                          std::to_string(cl.files.size()) +
                          (cl.files.size() == 1 ? " file" : " files")};
  }
  return cl;
}

}  // namespace bdt::summary
