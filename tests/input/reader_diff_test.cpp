// The production readers against the readers they replaced (kept in
// tests/input/reference): on random well-formed and damaged files both must
// leave the same state and print the same report line, or fail with the
// same message. And the short number path against the exact conversion on
// random and adversarial number texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/input_failure.h"
#include "input/number_text.h"
#include "input/readers.h"
#include "state/analysis_state.h"
#include "tests/input/reference/reference_readers.h"
#include "tests/support/scratch_dir.h"
#include "tools/gen/generate.h"

namespace bdt {
namespace {

// Comparing bit patterns tells -0 from +0 and lets a NaN equal itself, neither of which == on
// floats would do.
uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

// ---------------------------------------------------------------- numbers

std::string format(const char* spec, double x, int precision) {
  // The int for the star comes before x, as printf takes it. Longer output would be cut at 63
  // characters. The widest request here, %.*g with 26 digits, needs 32 for sign, digits, point and
  // exponent.
  char text[64];
  std::snprintf(text, sizeof text, spec, precision, x);
  return text;
}

// Texts around the places where conversions go wrong: every digit count,
// points everywhere, exponents of every size, the midpoints between two
// floats and their neighbours, the subnormal range and the overflow edge.
std::vector<std::string> number_texts() {
  // The constant seed makes a failing text come back on the next run with the same standard
  // library.
  std::mt19937_64 rng(2024);
  // Some of these sit on exact limits: 16777217 is 2^24 + 1, midway between two floats, and
  // 9007199254740993 is 2^53 + 1, which no double holds. 1e22 is the largest power of ten a double
  // holds exactly, and nineteen nines fit in an unsigned 64-bit integer while twenty do not.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0",
                                    "0.0",
                                    "-0.0",
                                    ".5",
                                    "5.",
                                    "-.5",
                                    "+5.",
                                    "0e999",
                                    "-0e-999",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "9007199254740991",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "9999999999999999999",
                                    "99999999999999999999",
                                    "16777217",
                                    "33554433",
                                    "3.4028235e38",
                                    "3.40282357e38",
                                    "3.4028236e38",
                                    "1.17549435e-38",
                                    "1.1754942e-38",
                                    "1.401298464324817e-45",
                                    "7.006492321624085e-46",
                                    "7.006492321624086e-46",
                                    "1D5",
                                    "1d-5",
                                    "1.5+3",
                                    "1.5-3",
                                    "15-1",
                                    "0000000000000000000001.5",
                                    "1.0000000000000000000000",
                                    "4.0000000000000000000e-20"};
  std::uniform_int_distribution<int> digit(0, 9);
  for (int length = 1; length <= 26; ++length) {
    for (int k = 0; k < 40; ++k) {
      std::string digits;
      for (int i = 0; i < length; ++i) digits.push_back(static_cast<char>('0' + digit(rng)));
      std::string t = digits;
      // The position runs from 0 to length inclusive, so the point can stand before the first
      // digit or after the last. One text in three gets none and may be a plain integer.
      const size_t point = rng() % static_cast<size_t>(length + 1);
      if (rng() % 3) t.insert(point, ".");
      if (rng() % 2) t = (rng() % 2 ? "-" : "+") + t;
      if (rng() % 2) {
        const int e = static_cast<int>(rng() % 100) - 50;
        const char* letters[] = {"e", "E", "d", "D", ""};
        const char* letter = letters[rng() % 5];
        // Without a letter the sign is what marks the exponent, so it is then written for positive
        // values too: digits 15 with e = 3 give 15+3, where leaving out the plus would give the
        // integer 153. After a letter the plus is optional.
        t += letter + std::string(e >= 0 ? (*letter ? (rng() % 2 ? "+" : "") : "+") : "-") +
             std::to_string(std::abs(e));
      }
      texts.push_back(t);
    }
  }
  // Midpoints between neighbouring floats, exactly and just off, written
  // with 9 to 20 significant digits.
  std::uniform_real_distribution<double> exponent(-46, 39);
  for (int k = 0; k < 3000; ++k) {
    const float f = static_cast<float>(std::pow(10.0, exponent(rng)));
    // Powers near 1e39 overflow to infinity and those near 1e-46 round to zero as floats; neither
    // gives a midpoint worth writing.
    if (!std::isfinite(f) || f == 0.0f) continue;
    // Two neighbouring floats have 24-bit significands, so their mean needs at most 25 bits and
    // the double holds it without rounding.
    const double mid = (static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2;
    const int precision = 8 + static_cast<int>(rng() % 12);
    texts.push_back(format("%.*e", mid, precision));
    // Precision 16 means 17 significant digits, enough to tell a double from its neighbours, so
    // this text and the next stay on their own sides of the midpoint.
    texts.push_back(format("%.*e", std::nextafter(mid, 0.0), 16));
    texts.push_back(format("%.*e", std::nextafter(mid, INFINITY), 16));
    texts.push_back(format("%.*g", static_cast<double>(f), 9));
  }
  // Short decimals as data files hold them.
  std::uniform_real_distribution<double> value(-1000, 1000);
  for (int k = 0; k < 20000; ++k)
    texts.push_back(format("%.*g", value(rng), 1 + static_cast<int>(rng() % 9)));
  return texts;
}

// Runs every text through the quick and the exact conversion and asks for the same verdict and the
// same value, for reals in three forms and for 32-bit integers.
TEST(ShortNumberPath, AgreesWithTheExactConversion) {
  for (const std::string& t : number_texts()) {
    for (const RealForm form : {RealForm{}, RealForm{5, true}, RealForm{2, true}}) {
      // Both results start at 7, so the comparison of values also holds after a refusal: the two
      // paths must leave the same thing behind even when they take nothing.
      float fast = 7.0f, exact = 7.0f;
      const bool fast_ok = parse_real(t, form, fast);
      const bool exact_ok = parse_real_exact(t, form, exact);
      ASSERT_EQ(fast_ok, exact_ok) << t;
      ASSERT_EQ(bits(fast), bits(exact)) << t << " implied " << form.implied_decimals;
    }
    // Most texts have a point or an exponent and test what the integer conversions refuse; the
    // plain digit runs of up to 26 digits test their overflow limit.
    int32_t fast = 7, exact = 7;
    ASSERT_EQ(parse_int32(t, fast), parse_int32_exact(t, exact)) << t;
    ASSERT_EQ(fast, exact) << t;
  }
}

// ---------------------------------------------------------------- readers

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// As the failure handler this turns a refusal into an exception, so that run_reader can keep the
// message and the next reader can run in the same process.
void throw_refusal(const std::string& message) { throw Refused(message); }

// What one reader run leaves: the message of a refusal (empty if none),
// the report line and a copy of the state it fills.
struct Outcome {
  std::string refusal;
  std::string report;
  // Raw bytes, so that the comparison is exact to the bit: a NaN matches the same NaN, and a zero
  // of the other sign is a difference.
  std::vector<char> state;
};

// Runs one reader with standard output captured, then takes the message, the report and the state
// in that order. The run has to clear the state itself, because the snapshot copies whatever the
// global blocks hold afterwards.
template <typename Run, typename Snapshot>
Outcome run_reader(Run run, Snapshot snapshot) {
  Outcome outcome;
  ::testing::internal::CaptureStdout();
  // A Refused is an expected outcome and is kept as text. Other exceptions pass through and fail
  // the test.
  try {
    run();
  } catch (const Refused& refusal) { outcome.refusal = refusal.what(); }
  outcome.report = ::testing::internal::GetCapturedStdout();
  // The snapshot is taken after a refusal as well, so the values stored before the fault must
  // agree too.
  outcome.state = snapshot();
  return outcome;
}

// Copies the object representation, so T has to be a plain block of values; a member pointing to
// memory elsewhere would have its address compared and not its contents.
template <typename T>
void append_bytes(std::vector<char>& out, const T& block) {
  const char* p = reinterpret_cast<const char*>(&block);
  out.insert(out.end(), p, p + sizeof block);
}

// Clearing and copying stop at this row to keep each run short. Rows past it are neither reset nor
// compared, so a test with larger files has to raise the number; the largest built here asks for
// 2500 events.
constexpr int32_t kRowsCompared = 3000;  // more than any event file below holds

// Zeroes the compared rows before a run. Otherwise values left by the previous reader would stand
// in for values the next one failed to store.
void clear_events() {
  std::memset(inputdat.evt_var, 0, sizeof inputdat.evt_var[0] * kRowsCompared);
  testinfo = {};
}

// The counts and the rows go into one byte string, over the same range of rows that clear_events
// resets.
std::vector<char> event_state() {
  std::vector<char> out;
  append_bytes(out, testinfo);
  const char* rows = reinterpret_cast<const char*>(inputdat.evt_var);
  out.insert(out.end(), rows, rows + sizeof inputdat.evt_var[0] * kRowsCompared);
  return out;
}

// Resets the header and weight blocks whole, but of the tree tables just slot 0, where a read with
// model number 1 puts its trees.
void clear_model() {
  headinfo = {};
  alphadat = {};
  // The tables are cleared in two loops because the pointers in one braced list must share a type,
  // and the purity and cut value tables differ in type from the index tables.
  for (auto* table : {&treeinfo.purity_ge, &treeinfo.purity_lt, &treeinfo.cut_value})
    std::memset((*table)[0], 0, sizeof(*table)[0]);
  for (auto* table : {&treeinfo.next_ge, &treeinfo.next_lt, &treeinfo.cut_var})
    std::memset((*table)[0], 0, sizeof(*table)[0]);
}

// Has to name the same blocks and tables as clear_model: one copied here but not cleared there
// would carry values from one run into the next.
std::vector<char> model_state() {
  std::vector<char> out;
  append_bytes(out, headinfo);
  append_bytes(out, alphadat);
  append_bytes(out, treeinfo.purity_ge[0]);
  append_bytes(out, treeinfo.purity_lt[0]);
  append_bytes(out, treeinfo.cut_value[0]);
  append_bytes(out, treeinfo.next_ge[0]);
  append_bytes(out, treeinfo.next_lt[0]);
  append_bytes(out, treeinfo.cut_var[0]);
  return out;
}

// Gives both comparisons a scratch directory and the throwing failure handler. Each helper takes
// one text through the reference and the production reader, every run starting from cleared
// blocks, and asserts that the outcomes match.
class ReaderDiff : public ::testing::Test {
 protected:
  void SetUp() override { set_input_failure_handler(throw_refusal); }
  // The handler is not tied to the fixture, so it is taken out again before another test runs.
  void TearDown() override { set_input_failure_handler(nullptr); }

  // Both event readers on `text`, as a file (read in blocks of
  // `block_size`) and as bytes.
  void expect_same_events(const std::string& text, const std::string& what,
                          size_t block_size = TextFile::kBlockSize) {
    dir_.write(kEventFile, text);
    const std::string path = dir_.file(kEventFile);
    const Outcome reference = run_reader(
        [&] {
          clear_events();
          test::reference::TextFile file;
          // A failed ASSERT inside the lambda leaves just the lambda. run_reader then goes on with
          // the cleared state, and the test is already marked as failed.
          ASSERT_TRUE(file.open(path.c_str()));
          test::reference::readin_dat_from(file);
        },
        event_state);
    const Outcome from_file = run_reader(
        [&] {
          clear_events();
          TextFile file;
          // The block size applies to this run alone; the reference reader and the run on bytes do
          // not see it, so a difference here but not there points to the handling of block ends.
          ASSERT_TRUE(file.open(path.c_str(), block_size));
          readin_dat_from(file);
        },
        event_state);
    const Outcome from_bytes = run_reader(
        [&] {
          clear_events();
          TextFile file;
          // Refusal messages carry the file's name, so the bytes are given the same name as the
          // file on disk; otherwise equal faults would yield unequal messages.
          file.open_bytes(kEventFile, text);
          readin_dat_from(file);
        },
        event_state);
    for (const Outcome* got : {&from_file, &from_bytes}) {
      // The message is compared first since it tells most about a difference. A failure returns
      // from this helper only, and the calling test goes on with its next text.
      ASSERT_EQ(got->refusal, reference.refusal) << what;
      ASSERT_EQ(got->report, reference.report) << what;
      // ASSERT_TRUE on the comparison and not ASSERT_EQ, which would try to print two vectors of
      // at least 648,000 bytes (3000 rows of 54 floats or more).
      ASSERT_TRUE(got->state == reference.state) << what << ": the values read differ";
    }
  }

  void expect_same_model(const std::string& text, const std::string& what) {
    dir_.write(kModelFile, text);
    const std::string path = dir_.file(kModelFile);
    // With no events a model whose cut_var is 60 is accepted, so many damaged trees would pass
    // without their checks being compared. clear_model leaves testinfo alone, and the count holds
    // for both runs.
    testinfo.nevt_test = 1;  // the model checks run
    const Outcome reference = run_reader(
        [&] {
          clear_model();
          test::reference::TextFile file;
          ASSERT_TRUE(file.open(path.c_str()));
          test::reference::readin_treeindex_from(file, 1);
        },
        model_state);
    const Outcome got = run_reader(
        [&] {
          clear_model();
          TextFile file;
          ASSERT_TRUE(file.open(path.c_str()));
          readin_treeindex_from(file, 1);
        },
        model_state);
    ASSERT_EQ(got.refusal, reference.refusal) << what;
    ASSERT_TRUE(got.state == reference.state) << what << ": the values read differ";
  }

  test::ScratchDir dir_;
};

// A token at the edges of the reader's short forms: one to nine digits with
// a point anywhere or none, a minus or not, and near misses made of the
// same bytes (signs and points misplaced, a slash inside, a sign-only
// exponent).
std::string edge_token(std::mt19937_64& rng) {
  static const char* const kNearMisses[] = {
      "-",         ".",         "-.",         "5.",        ".5",        "--5",
      "5-",        "1.2.3",     "1/2",        "-/",        "1-5",       "+5",
      "1..",       "-0",        "-.0",        "00000000",  "/5",        "5/",
      "-5/",       "9999999",   "99999999",   "1234567.",  "12345678.", ".0000001",
      "-.0000001", "0.0000001", "-0.0265409", "0.0976273", "-36.9109",  "+.5"};
  // A quarter of the tokens come from the fixed list; the rest are built from random digits and
  // may have leading zeros.
  if (rng() % 4 == 0) return kNearMisses[rng() % std::size(kNearMisses)];
  const int digits = 1 + static_cast<int>(rng() % 9);
  std::string t;
  for (int i = 0; i < digits; ++i) t.push_back(static_cast<char>('0' + rng() % 10));
  // Inserted before the minus is added, so the point never lands in front of the sign.
  if (rng() % 4 != 0) t.insert(rng() % static_cast<size_t>(digits + 1), ".");
  if (rng() % 2) t.insert(0, "-");
  return t;
}

// One value of an event file in any of the forms the format allows, and
// some it does not.
std::string random_item(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-500, 500);
  // Cases 0 to 11 are the special forms and the remaining eight of twenty give ordinary short
  // decimals, so that many events get read to their end before something odd turns up.
  switch (rng() % 20) {
    case 0: return std::to_string(static_cast<int>(rng() % 2000) - 1000);
    case 1: return format("%.*e", value(rng), static_cast<int>(rng() % 10));
    // The factor moves the exponent to around -28, still within the normal floats: 250 becomes
    // 2.50000E-28.
    case 2: return format("%.*E", value(rng) * 1e-30, 5);
    case 3:
      return format("%.*f", value(rng), static_cast<int>(rng() % 4)) + "D" +
             std::to_string(rng() % 5);
    case 4:
      // An exponent without a letter, such as 12.345-7 for 12.345e-7.
      return format("%.*f", value(rng), 3) + (rng() % 2 ? "+" : "-") + std::to_string(rng() % 40);
    // From 17 to 26 significant digits, partly more than a 64-bit integer can collect.
    case 5: return format("%.*g", value(rng), 17 + static_cast<int>(rng() % 10));
    // A repeat count stands for several values, as 3*1.5 does for three, so an event of 52 items
    // can hold more than 52 values. In the next case nothing follows the star and the values are
    // nulls.
    case 6: return std::to_string(1 + rng() % 4) + "*" + format("%.*g", value(rng), 6);
    case 7: return std::to_string(1 + rng() % 3) + "*";
    case 8:
      return (const char*[]){
          "NaN", "-inf", "Infinity", "+NAN", ".5", "5.", "-0", "+.25"}[rng() % 8];
    case 9: return "0.000000000000000000000000000000000001" + std::to_string(rng() % 100);
    case 10:
    case 11: return edge_token(rng);
    default: return format("%.*g", value(rng), 1 + static_cast<int>(rng() % 8));
  }
}

std::string random_separator(std::mt19937_64& rng) {
  // Numbers 8 to 39 fall to the default, so 32 of 44 separators are a single blank and the unusual
  // ones stay rare enough for events to be read through.
  switch (rng() % 44) {
    case 40: return "  ";
    case 41: return std::string(1 + rng() % 150, ' ');  // across 64-byte chunks
    case 42: return " \n ";
    case 43: {  // bytes that are no blanks to the reader
      const char kOthers[] = {'\v', '\f', '\0', '\x01'};
      // Built from a count and a character, because a C string would end at the zero byte and give
      // an empty separator.
      return std::string(1, kOthers[rng() % 4]);
    }
    case 0: return ",";
    case 1: return " , ";
    case 2: return ",,";
    case 3: return "\t";
    case 4: return "\r\n";
    case 5: return "\n\n";
    case 6: return "   ";
    case 7: return "\n";
    default: return " ";
  }
}

std::string random_event_file(std::mt19937_64& rng, int events) {
  std::string text = std::to_string(events / 2) + " " + std::to_string(events - events / 2) + "\n";
  // Some files keep commas between all values, as other programs write them.
  const char* const every_separator = (const char*[]){nullptr, nullptr, ",", ", "}[rng() % 4];
  for (int e = 0; e < events; ++e) {
    // About one event in thirty gets 0 to 59 values and not 52. A short one is completed from the
    // following line, which shifts where later events begin; a long one has a rest to pass over.
    const int values = rng() % 30 == 0 ? static_cast<int>(rng() % 60) : 52;
    if (rng() % 10 == 0) text += std::string(1 + rng() % 3, rng() % 2 ? ' ' : '\t');
    for (int v = 0; v < values; ++v) {
      text += random_item(rng);
      // Even in files with commas one separator in eight is drawn at random, so the readers meet a
      // change of style in mid-line.
      text += every_separator && rng() % 8 ? std::string(every_separator) : random_separator(rng);
    }
    if (rng() % 25 == 0) text += "/ rest 1 2 3";
    if (rng() % 25 == 0) text += " 99 98 trailing text";
    text += "\n";
  }
  return text;
}

// Makes one to three random edits: overwrite, insert, delete or cut off. It works on its own copy,
// so callers can damage the same intact text repeatedly without the edits piling up.
std::string damaged(std::string text, std::mt19937_64& rng) {
  static const char kBytes[] = "0123456789+-.eEdD*/, \t\r\nxQ\xff";
  const int changes = 1 + static_cast<int>(rng() % 3);
  // A cut at position 0 empties the text, and the loop must stop then because the remainder by a
  // size of zero is undefined.
  for (int c = 0; c < changes && !text.empty(); ++c) {
    const size_t at = rng() % text.size();
    // The minus one leaves out the literal's closing zero; zero bytes are drawn on purpose one
    // time in eight.
    const char byte = rng() % 8 == 0 ? '\0' : kBytes[rng() % (sizeof kBytes - 1)];
    switch (rng() % 4) {
      case 0: text[at] = byte; break;
      case 1: text.insert(at, 1, byte); break;
      case 2: text.erase(at, 1); break;
      default: text.resize(at); break;
    }
  }
  return text;
}

TEST_F(ReaderDiff, EventFilesWellFormedAndDamaged) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 100; ++round) {
    const std::string text = random_event_file(rng, 1 + static_cast<int>(rng() % 12));
    expect_same_events(text, "well-formed, round " + std::to_string(round));
    for (int d = 0; d < 4; ++d)
      expect_same_events(damaged(text, rng), "damaged, round " + std::to_string(round));
  }
}

TEST_F(ReaderDiff, EventFilesInSmallBlocks) {
  // Every item, separator and line end meets a block end somewhere.
  std::mt19937_64 rng(13);
  // A block of 1 puts a block end after every byte, while 63, 64 and 65 lie on both sides of the
  // 64-byte chunks that the long blank runs are meant to cross.
  for (const size_t block_size : {size_t{1}, size_t{2}, size_t{7}, size_t{16}, size_t{63},
                                  size_t{64}, size_t{65}, size_t{200}}) {
    for (int round = 0; round < 12; ++round) {
      const std::string what =
          "block of " + std::to_string(block_size) + ", round " + std::to_string(round);
      const std::string text = random_event_file(rng, 1 + static_cast<int>(rng() % 4));
      expect_same_events(text, what, block_size);
      expect_same_events(damaged(text, rng), what + ", damaged", block_size);
    }
  }
}

// The forms other programs write, as bdtgen writes them: the same as the
// former reader read, each value strtof's reading of its text.
TEST_F(ReaderDiff, EventFilesInEveryNumberForm) {
  using gen::NumberForm;
  // The members are the form, the exponent letter and the plus sign; a letter of 0 is shown as a
  // dash in the failure text.
  const gen::NumberStyle kStyles[] = {
      {NumberForm::shortest, 0, false}, {NumberForm::e, 0, false},   {NumberForm::e, 'e', false},
      {NumberForm::e, 'D', false},      {NumberForm::e, 'd', true},  {NumberForm::list, 0, false},
      {NumberForm::list, 'D', true},    {NumberForm::g9, 0, false},  {NumberForm::g9, 'E', true},
      {NumberForm::g6, 0, false},       {NumberForm::g6, 'D', true}, {NumberForm::f, 0, false},
      {NumberForm::f, 0, true}};
  for (const gen::NumberStyle& style : kStyles) {
    gen::Options options;
    // Only the event text is used, so no trees are generated.
    options.trees = 0;
    options.signal = 150;
    options.background = 150;
    options.number_style = style;
    const std::string text = gen::generate(options).test;
    const std::string what = "form " + std::to_string(static_cast<int>(style.form)) + " letter " +
                             std::string(1, style.exponent_letter ? style.exponent_letter : '-') +
                             (style.plus_sign ? " plus" : "");
    for (const size_t block : {TextFile::kBlockSize, size_t{100}, size_t{4096}})
      expect_same_events(text, what, block);

    // Agreement between the readers would not reveal an error they share, so the text is read once
    // more and each value is checked against the C library's reading of its token.
    clear_events();
    TextFile file;
    file.open_bytes(kEventFile, text);
    ::testing::internal::CaptureStdout();
    readin_dat_from(file);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(testinfo.nevt_test, 300) << what;
    // Skips the line with the two counts; at then stays on the first byte of the current event's
    // line.
    size_t at = text.find('\n') + 1;
    for (int event = 0; event < 300; ++event) {
      const size_t line_end = text.find('\n', at);
      size_t i = at;
      for (int v = 0; v < 52; ++v) {
        i = text.find_first_not_of(' ', i);
        // The last value may have no blank after it on its line, and the search would then run
        // into the next event; the line end limits the token.
        const size_t token_end = std::min(text.find(' ', i), line_end);
        const std::string token = text.substr(i, token_end - i);
        std::string c_text = token;
        // strtof knows no D exponent and would stop in front of it, reading 2.5D+01 as 2.5 and not
        // as 25.
        for (char& ch : c_text)
          if (ch == 'D' || ch == 'd') ch = 'E';
        ASSERT_EQ(bits(inputdat.evt_var[event][v]), bits(std::strtof(c_text.c_str(), nullptr)))
            << what << ", event " << event + 1 << ", value " << v + 1 << ": " << token;
        i = token_end;
      }
      at = line_end + 1;
    }
  }
}

// Every kept fuzz input of the event reader, through both readers.
TEST_F(ReaderDiff, EventFuzzCorpus) {
  namespace fs = std::filesystem;
  int files = 0;
  for (const fs::path& dir : {fs::path(BDTEVAL_FUZZ_CORPUS_DIR) / "event",
                              fs::path(BDTEVAL_FUZZ_REGRESSION_DIR) / "event"}) {
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      // Binary mode keeps carriage returns and other control bytes as they are stored.
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      expect_same_events(text, entry.path().filename().string());
      ++files;
    }
  }
  // A directory that does not exist is skipped above, so without this lower bound a wrong path
  // would let the test pass having compared nothing.
  EXPECT_GT(files, 100);
}

TEST_F(ReaderDiff, EventFilesAcrossManyBlocks) {
  // Files of some megabytes: every kind of item meets a block boundary.
  std::mt19937_64 rng(11);
  for (int round = 0; round < 3; ++round) {
    const std::string text = random_event_file(rng, 2500);
    // Guards the purpose of the test: if the generator came to write shorter items, the files
    // might no longer span many blocks.
    ASSERT_GT(text.size(), 1u << 20);
    expect_same_events(text, "large, round " + std::to_string(round));
    expect_same_events(damaged(text, rng), "large damaged, round " + std::to_string(round));
  }
}

// A variant of one fixed field's text, the same width: other exponent
// forms, blanks inside or around, implied decimals, signs alone.
std::string field_variant(const std::string& field, std::mt19937_64& rng) {
  const size_t width = field.size();
  // Removes the leading blanks so that the edits hit the number itself. For a blank field the
  // start is width, which gives an empty text.
  std::string text = field.substr(
      field.find_first_not_of(' ') == std::string::npos ? width : field.find_first_not_of(' '));
  // Three of the nine draws keep the text, though the padding at the end may still move it to the
  // left edge.
  switch (rng() % 9) {
    case 0:
      if (const size_t e = text.find('E'); e != std::string::npos) text[e] = "DdeE"[rng() % 4];
      break;
    case 1:
      if (const size_t e = text.find('E'); e != std::string::npos)
        text.erase(e, 1);  // sign-only exponent
      break;
    case 2:
      if (const size_t p = text.find('.'); p != std::string::npos)
        text.erase(p, 1);  // implied decimals
      break;
    case 3:
      // The position lies between 1 and size - 1, so the blank falls inside the number and not at
      // an end.
      if (text.size() > 2) text.insert(1 + rng() % (text.size() - 1), " ");
      break;
    case 4: text = (const char*[]){"-", "+", ".", "E5", "-.", ""}[rng() % 6]; break;
    case 5: text = std::to_string(rng() % 100000); break;
    default: break;
  }
  // A number that filled the field is one character too long after a blank was inserted. It is
  // cut, since a wider result would move the columns of all later fields.
  if (text.size() > width) text.resize(width);
  return rng() % 4 == 0 ? text + std::string(width - text.size(), ' ')
                        : std::string(width - text.size(), ' ') + text;
}

std::string varied_model(std::string text, std::mt19937_64& rng) {
  size_t line_start = 0;
  std::string out;
  while (line_start < text.size()) {
    size_t end = text.find('\n', line_start);
    // A last line without a line feed is taken up to the end of the text, and gets a line feed in
    // the output.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(line_start, end - line_start);
    if (line.size() >= 13 && rng() % 3 == 0) {
      const size_t width = line.size() % 13 == 0 ? 12 : 10;  // node and weight lines vs the header
      const size_t fields = line.size() / (width + 1);
      const size_t f = rng() % fields;
      // The variant has exactly the width of what it replaces, so the rest of the line keeps its
      // columns.
      line.replace(f * (width + 1) + 1, width,
                   field_variant(line.substr(f * (width + 1) + 1, width), rng));
    }
    if (rng() % 20 == 0) line += "\r";
    out += line + "\n";
    line_start = end + 1;
  }
  return out;
}

TEST_F(ReaderDiff, ModelFilesWellFormedVariedAndDamaged) {
  std::mt19937_64 rng(3);
  for (int round = 0; round < 30; ++round) {
    gen::Options options;
    options.seed = static_cast<uint64_t>(round) + 1;
    // With 1 to 25 trees the weights fill one to three lines of ten, and 3 to 89 nodes reach up to
    // the most records a tree may have.
    options.trees = 1 + static_cast<int>(rng() % 25);
    options.nodes = 3 + static_cast<int>(rng() % 87);
    options.signal = 20;
    options.background = 20;
    const std::string text = gen::generate(options).treeindex;
    expect_same_model(text, "generated, round " + std::to_string(round));
    for (int v = 0; v < 3; ++v)
      expect_same_model(varied_model(text, rng), "varied, round " + std::to_string(round));
    for (int d = 0; d < 3; ++d)
      expect_same_model(damaged(text, rng), "damaged, round " + std::to_string(round));
  }
}

TEST_F(ReaderDiff, LargeModelAcrossBlocks) {
  gen::Options options;
  // 1000 trees of 89 nodes are the largest model the readers accept, with some 89,000 node lines
  // after the header and 100 lines of weights.
  options.trees = 1000;
  options.nodes = 89;
  options.signal = 50;
  options.background = 50;
  std::mt19937_64 rng(5);
  const std::string text = gen::generate(options).treeindex;
  expect_same_model(text, "full size");
  expect_same_model(varied_model(text, rng), "full size, varied");
}

}  // namespace
}  // namespace bdt
