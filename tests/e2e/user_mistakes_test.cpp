// bdteval run the way a newcomer gets it wrong: asking it for help in a
// folder that holds a finished run, inputs saved by an editor that adds a
// byte-order mark, the two inputs swapped, an event file cut short. Each
// message puts the cause first, in the user's words, and the detail after.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/gen/generate.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// A small valid pair: 3 trees, 3 signal and 2 background events.
const bdt::gen::GeneratedFiles& inputs() {
  // Built on the first call and then shared, so mistakes() gets the same bytes however early it
  // runs. The fixed seed keeps them the same from run to run, and the counts 3 and 2 are spelled
  // out in the messages mistakes() expects.
  static const bdt::gen::GeneratedFiles files = [] {
    bdt::gen::Options o;
    o.seed = 3;
    o.trees = 3;
    o.nodes = 5;
    o.signal = 3;
    o.background = 2;
    return bdt::gen::generate(o);
  }();
  return files;
}

// The search starts at size - 2, in front of the closing newline, so it finds the end of the line
// before: "a\nb\n" gives "a\n". With a single line rfind returns npos, npos + 1 wraps to 0 and the
// result is empty. The text needs at least two characters, or size - 2 wraps round as well.
std::string without_last_line(const std::string& text) {
  return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
}

// The other half of the same cut: "a\nb\n" gives "b\n" with its newline, so the result can be
// appended to the events as one more whole line.
std::string last_line(const std::string& text) {
  return text.substr(text.rfind('\n', text.size() - 2) + 1);
}

// Puts a zero byte after each byte, which is right for ASCII input only.
std::string as_utf16le(const std::string& text, bool mark = true) {
  std::string out = mark ? "\xFF\xFE" : "";
  // The braces make a string of two characters; parentheses would mean c copies of a zero byte.
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

// Widens each ASCII byte to four: '3' becomes 00 00 00 33 in big-endian order and 33 00 00 00 in
// little-endian order. The mark follows the same order, 00 00 FE FF or FF FE 00 00.
std::string as_utf32(const std::string& text, bool big_endian, bool mark) {
  // Built by count, because a string made from a literal would end at its first zero byte.
  const std::string zeros(3, '\0');
  std::string out = !mark        ? ""
                    : big_endian ? zeros.substr(1) + "\xFE\xFF"
                                 : "\xFF\xFE" + zeros.substr(1);
  for (char c : text) out += big_endian ? zeros + c : c + zeros;
  return out;
}

// The events with their lines ending in carriage returns alone.
std::string old_mac_line_ends(std::string text) {
  for (char& c : text)
    if (c == '\n') c = '\r';
  return text;
}

// Five events of 52 values written with decimal commas: 104 items a line.
std::string decimal_comma_events() {
  std::string text = "3 2\n";
  for (int e = 0; e < 5; ++e) {
    // Each comma parts a value in two, so 52 values make 104 items. 52 of them lie beyond the
    // event's 52nd, and over five lines that is the 260 of the DecimalCommas message.
    for (int v = 0; v < 52; ++v) text += v % 2 ? " 2,25" : " 1,5";
    text += "\n";
  }
  return text;
}

// The model with header field 9, tree_num (columns 90-99), set to n.
std::string with_tree_num(std::string model, int n) {
  std::string field = std::to_string(n);
  // Column 90 is offset 89. The number is padded on the left to exactly ten characters, -3 as
  // eight blanks and "-3", so the fields after it keep their columns. A number of eleven
  // characters would make 10 - field.size() wrap round.
  model.replace(89, 10, std::string(10 - field.size(), ' ') + field);
  return model;
}

// The events with the first value of the first event written with 5000
// leading zeros.
std::string long_first_value(const std::string& events) {
  const size_t first = events.find('\n') + 1;
  // Steps over a minus sign, so that the zeros go between the sign and the digits: -1.5 becomes
  // -000...01.5, still the same number. A blank at the start of the line would end up behind the
  // zeros and part them from the value.
  const size_t digits = events.find_first_not_of("-", first);
  return events.substr(0, digits) + std::string(5000, '0') + events.substr(digits);
}

TEST(Requests, HelpAndVersionLeaveAFinishedRunAlone) {
  ScratchDir dir;
  dir.write("treeindex.dat", inputs().treeindex);
  dir.write("test.dat", inputs().test);
  dir.write("trelvander.ntp", "the ntuples of an earlier run");
  struct stat before {};
  // Taken once before the loop: the same folder serves all three requests, so a change made by one
  // of them also shows in the checks of the next.
  ASSERT_EQ(stat(dir.file("trelvander.ntp").c_str(), &before), 0);
  for (const char* request : {"--help", "-h", "--version"}) {
    const test::ProgramResult r = test::run_program({BDTEVAL_BIN, request}, dir.path());
    EXPECT_EQ(r.status, 0) << request;
    EXPECT_EQ(r.err, "") << request;
    EXPECT_EQ(r.out.find("TOTAL/SGNL/BKGD_test="), std::string::npos) << "a run for " << request;
    EXPECT_EQ(dir.read("trelvander.ntp"), "the ntuples of an earlier run") << request;
    struct stat after {};
    ASSERT_EQ(stat(dir.file("trelvander.ntp").c_str(), &after), 0);
    // Equal contents don't prove that the file was left alone. A new file put in its place would
    // normally have another inode, and a rewrite in place would move the modification time.
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by " << request;
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << request;
    // The two inputs and the ntuple file: a request must not leave a file of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
  }
}

// One row of the table: the bytes of both inputs and what the run must answer. The name becomes
// part of the test's name, so it has to be unique and made of letters, digits and underscores.
struct Mistake {
  const char* name;
  std::string treeindex, test;
  int status;
  std::string err;  // the whole of standard error
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes. It has to stay in the namespace of Mistake.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

// Each row changes one thing in the valid pair or swaps its files, so the message can be traced to
// that change. The Clean row shows that the pair itself draws no message.
std::vector<Mistake> mistakes() {
  const std::string model = inputs().treeindex, events = inputs().test;
  // Three bytes that push the first line to the right. In BomInModel the first of them takes
  // column 1, so columns 2-11 hold the other two, four blanks and "1000", the start of 1000.00;
  // that is the text the message quotes.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string swapped = ": are test.dat and treeindex.dat swapped?";
  const std::string counts = "; the efficiencies use the counts\n";
  // Status 0 goes with warnings, status 1 with a single diagnostic line. A row can earn two
  // warnings: in NegativeCount 3 + -2 makes 1, which also disagrees with the 5 events read.
  return {
      {"Clean", model, events, 0, ""},
      {"BomInEvents", model, bom + events, 1,
       "bdteval: test.dat starts with a UTF-8 byte-order mark; save it without one (test.dat, "
       "line 1, signal count: found \"\\xef\\xbb\\xbf3\", expected an integer)\n"},
      {"BomInModel", bom + model, events, 1,
       "bdteval: treeindex.dat starts with a UTF-8 byte-order mark; save it without one "
       "(treeindex.dat, line 1, field 1 (columns 2-11) of the header line: found "
       "\"\\xbb\\xbf    1000\", expected a real number)\n"},
      {"Utf16Events", model, as_utf16le(events), 1,
       "bdteval: test.dat is UTF-16 text; save it as plain text (ASCII, or UTF-8 without a "
       "byte-order mark) (test.dat, line 1, signal count: found \"\\xff\\xfe3\\x00\", expected an "
       "integer)\n"},
      {"Swapped", events, model, 1,
       "bdteval: test.dat: this looks like a tree-model file" + swapped +
           " (test.dat, line 1, signal count: found \"1000.00\", expected an integer)\n"},
      {"EventsAsModel", events, events, 0,
       "bdteval: warning: treeindex.dat: this looks like an event file" + swapped +
           " (line 1 reads \"3 2\", a model without trees)\n"},
      {"EventsCutShort", model, without_last_line(events), 0,
       "bdteval: warning: test.dat holds 4 events, its counts say 3 signal + 2 background" +
           counts},
      {"EventsBeyondTheCounts", model, events + last_line(events), 0,
       "bdteval: warning: test.dat holds 6 events, its counts say 3 signal + 2 background" +
           counts},
      {"Utf32Events", model, as_utf32(events, false, true), 1,
       "bdteval: test.dat is UTF-32 text; save it as plain text (ASCII, or UTF-8 without a "
       "byte-order mark) (test.dat, line 1, signal count: found \"\\xff\\xfe\\x00\\x003\\x00"
       "\\x00\\x00\", expected an integer)\n"},
      {"Utf32BigEndianWithoutMark", model, as_utf32(events, true, false), 1,
       "bdteval: test.dat looks like UTF-32 text without a byte-order mark; save it as plain "
       "text (ASCII, or UTF-8 without a byte-order mark) (test.dat, line 1, signal count: found "
       "\"\\x00\\x00\\x003\\x00\\x00\\x00\", expected an integer)\n"},
      {"Utf16WithoutMark", model, as_utf16le(events, false), 1,
       "bdteval: test.dat looks like UTF-16 text without a byte-order mark; save it as plain "
       "text (ASCII, or UTF-8 without a byte-order mark) (test.dat, line 1, signal count: found "
       "\"3\\x00\", expected an integer)\n"},
      // Read as the rules say, but not what the user meant: warnings.
      {"DecimalCommas", model, decimal_comma_events(), 0,
       "bdteval: warning: test.dat: 260 values after an event's 52nd on 5 lines were not read "
       "(the rest of the line holding an event's 52nd value is skipped; a decimal comma, as in "
       "1,5, makes two values of one)\n"},
      {"CarriageReturnsOnly", model, old_mac_line_ends(events), 0,
       "bdteval: warning: test.dat has carriage returns but no line feed: it reads as one line, "
       "the counts', and no events (save it with Unix or DOS line ends)\n"
       "bdteval: warning: test.dat holds 0 events, its counts say 3 signal + 2 background" +
           counts},
      {"NegativeCount", model, "3 -2" + events.substr(events.find('\n')), 0,
       "bdteval: warning: test.dat, line 1: the background count is negative (-2); it is used "
       "as it stands\n"
       "bdteval: warning: test.dat holds 5 events, its counts say 3 signal + -2 background" +
           counts},
      {"NegativeTreeNum", with_tree_num(model, -3), events, 0,
       "bdteval: warning: treeindex.dat, line 1, field 9 (columns 90-99): tree_num is -3, below "
       "0: read as a model without trees\n"},
      // A valid number however long is read.
      {"LongNumber", model, long_first_value(events), 0, ""},
      // A plain mistake in the first line is reported as it is.
      {"BadCount", model, "three 2\n" + events.substr(events.find('\n') + 1), 1,
       "bdteval: test.dat, line 1, signal count: found \"three\", expected an integer\n"},
  };
}

class UserMistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(UserMistakes, AreNamedInTheUsersWords) {
  const Mistake& m = GetParam();
  ScratchDir dir;
  dir.write("treeindex.dat", m.treeindex);
  dir.write("test.dat", m.test);
  const test::ProgramResult r = test::run_program({BDTEVAL_BIN}, dir.path());
  EXPECT_EQ(r.status, m.status);
  // Compared whole, so an extra line fails the row too, and an empty err demands silence.
  EXPECT_EQ(r.err, m.err);
  // A warning changes nothing else: the report and the file are written.
  if (m.status == 0) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(r.out.rfind(" TOTAL/SGNL/BKGD_test=", 0), 0u) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir.file("trelvander.ntp")));
  }
}

// The suffix taken from each row gives names such as
// Table/UserMistakes.AreNamedInTheUsersWords/Clean, which a test filter can pick out.
INSTANTIATE_TEST_SUITE_P(Table, UserMistakes, ::testing::ValuesIn(mistakes()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt
