// ntpdump as a user runs it: the real executable, its output, its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/ntpread/file_image.h"
#include "tests/ntpread/golden_cases.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::ntp {
namespace {

using RunResult = bdt::test::ProgramResult;
using bdt::test::ScratchDir;

// The real ntpdump with `args`, in the test's own directory.
RunResult run_ntpdump(const std::vector<std::string>& args) {
  // The executable's path comes first, as argv[0], and the arguments of the test follow it.
  std::vector<std::string> argv = {NTPDUMP_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return bdt::test::run_program(argv, "");
}

// This file has ntuple 10 with 11 rows and ntuple 12 with 4 rows; the row ranges in the tests
// below are chosen around those two counts.
const std::string worked = test::golden_file("golden/worked_example");

TEST(CommandLine, ListsEachNtupleWithTitleEntriesAndTags) {
  const RunResult r = run_ntpdump({worked});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "ntuple 10  entries 11  title \"boosting performance\"\n"
            "  tags ntree eff purity ratio\n"
            "ntuple 12  entries 4  title \"signal probability\"\n"
            "  tags ntree energy radius rtowall boost signal\n");
}

TEST(CommandLine, WritesRowsInTheRequestedFormatAndRange) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The cases vary the spelling as well as the range: options before, between and after the
  // operands, values joined with '=' or given separately, short options bundled as in -xr1:1, and
  // '--' before the ID. Range 10: runs to row 11, the last; :1 starts at row 1; a bare 4 is that
  // row alone; 3:5000 stops at row 4 without an error. With -x a value is written as its float
  // bits, so 10 becomes 41200000.
  const std::vector<Case> cases = {
      {{worked, "12"},
       "ntree,energy,radius,rtowall,boost,signal\n"
       "10,10.5,0.25,-1.5,3,1\n10,21,0.5,-3,1,1\n10,31.5,0.75,-4.5,0.5,-1\n10,42,1,-6,-1,-1\n"},
      {{"--format", "tsv", "--rows", "2:3", worked, "12"},
       "ntree\tenergy\tradius\trtowall\tboost\tsignal\n10\t21\t0.5\t-3\t1\t1\n"
       "10\t31.5\t0.75\t-4.5\t0.5\t-1\n"},
      {{worked, "10", "--rows=10:"}, "ntree,eff,purity,ratio\n10,0,nan,nan\n10,0,nan,nan\n"},
      {{"-r", ":1", "-x", worked, "10"},
       "ntree,eff,purity,ratio\n41200000,42c80000,42855555,42480000\n"},
      {{"--rows", "4", "--format=csv", worked, "12"},
       "ntree,energy,radius,rtowall,boost,signal\n10,42,1,-6,-1,-1\n"},
      {{"-r", "3:5000", worked, "12"},
       "ntree,energy,radius,rtowall,boost,signal\n10,31.5,0.75,-4.5,0.5,-1\n10,42,1,-6,-1,-1\n"},
      {{"-xr1:1", worked, "12"},
       "ntree,energy,radius,rtowall,boost,signal\n"
       "41200000,41280000,3e800000,bfc00000,40400000,3f800000\n"},
      {{worked, "--", "12"},
       "ntree,energy,radius,rtowall,boost,signal\n"
       "10,10.5,0.25,-1.5,3,1\n10,21,0.5,-3,1,1\n10,31.5,0.75,-4.5,0.5,-1\n10,42,1,-6,-1,-1\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run_ntpdump(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Standard error must stay empty too, even for the range that reaches past the last row.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args.back();
  }
}

// Every value of every golden ntuple, as CSV text, must parse back to the
// bits the real library read (any NaN as NaN).
TEST(CommandLine, CsvOfEveryGoldenFileParsesBackToTheDumpedBits) {
  for (const test::GoldenCase& g : test::golden_cases()) {
    const test::Dump dump = test::parse_dump(g.dump_path);
    // Each ntuple is dumped by a run of its own, and the trace names the file and the ntuple when
    // a check inside fails.
    for (const test::DumpedNtuple& nt : dump.ntuples) {
      SCOPED_TRACE(g.name + " ntuple " + std::to_string(nt.id));
      const RunResult r = run_ntpdump({g.ntp_path, std::to_string(nt.id)});
      ASSERT_EQ(r.status, 0) << r.err;
      std::istringstream lines(r.out);
      std::string line;
      // The first line holds the column names and is dropped, so that `row` counts data lines from
      // 0.
      std::getline(lines, line);
      size_t row = 0;
      while (std::getline(lines, line)) {
        // A surplus line has to stop the test here, before it is used as an index into the dumped
        // rows.
        ASSERT_LT(row, nt.rows.size());
        std::istringstream fields(line);
        std::string field;
        for (size_t c = 0; std::getline(fields, field, ','); ++c) {
          ASSERT_LT(c, nt.columns);
          float v = 0;
          const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
          // The number must use up the whole field; from_chars alone would accept \"1.5x\" and
          // stop at the x.
          ASSERT_TRUE(ec == std::errc() && end == field.data() + field.size()) << field;
          const uint32_t want = nt.rows[row][c];
          // The text of a NaN does not carry its bits, so it is enough that the field parses to
          // some NaN. Other values must match bit for bit, which also catches a lost minus sign on
          // zero or a value printed with too few digits.
          if (std::isnan(std::bit_cast<float>(want))) {
            EXPECT_TRUE(std::isnan(v)) << "row " << row + 1 << ": " << field;
          } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(v), want) << "row " << row + 1 << ": " << field;
          }
        }
        ++row;
      }
      // Too few lines would pass the loop unnoticed, so the count is checked after it.
      EXPECT_EQ(row, nt.rows.size());
    }
  }
}

TEST(CommandLine, UsageErrorsExitWithStatus2AndNoOutput) {
  // The cases cover an absent file, an unknown option or format, an option without its value,
  // ranges that start at 0, run backwards or are not numbers, --rows and --hex without an ntuple
  // ID, and IDs that are not a number, too many or too large.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", worked},
      {"-f", "xml", worked, "10"},
      {"--format"},
      {"--rows", "0:", worked, "10"},
      {"--rows", "5:2", worked, "10"},
      {"--rows", "a:b", worked, "10"},
      {"--rows", "1:2", worked},
      {"--hex", worked},
      {worked, "ten"},
      {worked, "10", "12"},
      {worked, "99999999999"},
  };
  for (const auto& args : cases) {
    const RunResult r = run_ntpdump(args);
    // The joined arguments label a failure, since the table's cases have no names.
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // with the prefix.
    EXPECT_EQ(r.err.rfind("ntpdump: ", 0), 0u) << shown << ": " << r.err;
  }
}

// Numbers that do not fit are called out of range, not malformed.
TEST(CommandLine, UsageErrorsSayWhatIsWrongWithTheNumber) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // after "ntpdump: "
  };
  // The limits are tested one step outside: 18446744073709551616 is one more than the largest
  // unsigned 64-bit number, and -2147483649 is one less than the smallest 32-bit integer. That ID
  // follows '--' so that its minus sign is not read as the start of an option. Row -1 gets the
  // same answer as row 0.
  const std::vector<Case> cases = {
      {{"--rows=1:99999999999999999999", worked, "10"},
       "invalid row range '1:99999999999999999999': row 99999999999999999999 is out of range (at "
       "most 18446744073709551615)"},
      {{"-r", "18446744073709551616", worked, "10"},
       "invalid row range '18446744073709551616': row 18446744073709551616 is out of range (at "
       "most 18446744073709551615)"},
      {{"--rows=0:5", worked, "10"}, "invalid row range '0:5': rows are numbered from 1"},
      {{"--rows=-1:5", worked, "10"}, "invalid row range '-1:5': rows are numbered from 1"},
      {{worked, "99999999999"}, "ID 99999999999 is out of range (a 32-bit integer)"},
      {{worked, "--", "-2147483649"}, "ID -2147483649 is out of range (a 32-bit integer)"},
      {{worked, "1e3"}, "ID must be an integer, not '1e3'"},
  };
  for (const Case& c : cases) {
    const RunResult r = run_ntpdump(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    // All of standard error is compared, so the hint on the second line is fixed along with the
    // message.
    EXPECT_EQ(r.err, "ntpdump: " + c.message + "\nTry 'ntpdump --help' for more information.\n");
  }
}

TEST(CommandLine, HelpGoesToStdoutWithStatus0) {
  const RunResult r = run_ntpdump({"--help"});
  EXPECT_EQ(r.status, 0);
  // The beginning is enough here, so the help text can grow without changing this test.
  EXPECT_EQ(r.out.rfind("Usage: ntpdump", 0), 0u);
  EXPECT_EQ(r.err, "");
}

// A file problem is one line on stderr naming the file, and status 1.
TEST(CommandLine, UnreadableFilesExitWithStatus1AndOneLine) {
  ScratchDir dir;
  const std::string missing = dir.file("missing.ntp");
  const std::string truncated = dir.file("truncated.ntp");
  {
    const std::string bytes = bdt::test::read_file(worked);
    // Keeps the first 12288 bytes. The stream is a temporary, so it is flushed and closed at the
    // end of the statement, before ntpdump opens the file.
    std::ofstream(truncated, std::ios::binary).write(bytes.data(), 3 * 4096);
  }
  // Besides the absent and the shortened file, a directory and an ID that the file does not
  // contain also count as file problems and not as usage errors. The file is the first argument in
  // each case, which the check on args[0] relies on.
  const std::vector<std::vector<std::string>> cases = {
      {missing}, {missing, "10"}, {truncated}, {truncated, "12"}, {dir.path()}, {worked, "99"},
  };
  for (const auto& args : cases) {
    const RunResult r = run_ntpdump(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err.rfind("ntpdump: " + args[0] + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// What went wrong, in the user's words first: a file of another kind is
// "not an HBOOK file", a damaged one is not; rows asked for past the end
// are answered with the number of rows there are.
TEST(CommandLine, SaysWhatKindOfProblemItIs) {
  ScratchDir dir;
  const std::string worked_bytes = bdt::test::read_file(worked);
  // At 12001 bytes this is long enough to get past the size check, so it is refused for its
  // content; the two files after it are refused for their size.
  dir.write("text.csv", std::string(3000, 'x') + "\n" + std::string(9000, '1'));
  dir.write("short.txt", "hello\n");
  dir.write("empty.ntp", "");
  // The beginning of a real file: too short to read, yet its message must not say that it is not
  // an HBOOK file.
  dir.write("lock_record_only.ntp", worked_bytes.substr(0, 4096));
  struct Case {
    std::string file;
    std::vector<std::string> more_args;
    std::string message_start;  // after "ntpdump: FILE: "
  };
  // Messages that end in a newline here are given to their end; the others stop at a point where
  // more detail follows. Ntuple 12 has 4 rows, so a range from row 5 is the first to start past
  // the end.
  const std::vector<Case> cases = {
      {dir.file("text.csv"),
       {},
       "not an HBOOK file (cannot determine the record length: record 2 is not a directory ("},
      {dir.file("short.txt"),
       {"10"},
       "not an HBOOK file (file is 6 bytes, too short for a lock record and a directory record)\n"},
      {dir.file("empty.ntp"), {}, "not an HBOOK file (file is 0 bytes, too short"},
      {dir.file("lock_record_only.ntp"),
       {},
       "file is 4096 bytes, too short for a lock record and a directory record\n"},
      {worked,
       {"12", "--rows", "5000:6000"},
       "--rows starts at row 5000, but ntuple 12 has 4 rows\n"},
      {worked, {"-r5:", "12"}, "--rows starts at row 5, but ntuple 12 has 4 rows\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {c.file};
    args.insert(args.end(), c.more_args.begin(), c.more_args.end());
    const RunResult r = run_ntpdump(args);
    const std::string start = "ntpdump: " + c.file + ": " + c.message_start;
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    // substr stops at the end of a shorter message, so a short one fails the comparison instead of
    // throwing.
    EXPECT_EQ(r.err.substr(0, start.size()), start);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Damage in buffer 5 of ntuple 12 (170 rows each) is found after rows
// 1..680 have been read: they are written, then the error, status 1.
TEST(CommandLine, RowsBeforeDamageAreWrittenBeforeTheError) {
  ScratchDir dir;
  test::FileImage image(test::golden_file("golden/gen_2000x100"));
  // A row has 6 values, so a buffer of 170 rows is the 1020 words named in the expected message.
  image.set_bank_word(12, 5, "HCON", -4, 0);  // the buffer's bank is no longer HCON
  const std::string damaged = dir.file("damaged.ntp");
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.bytes().data()),
             static_cast<std::streamsize>(image.bytes().size()));

  const RunResult r = run_ntpdump({damaged, "12"});
  EXPECT_EQ(r.status, 1);
  // One line of column names and the rows of the four buffers before the damaged one, 4 * 170 =
  // 680.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 680);
  EXPECT_EQ(r.err, "ntpdump: " + damaged +
                       ": buffer key (12,5) of ntuple 12 has no HCON bank of 1020 words\n");
}

}  // namespace
}  // namespace bdt::ntp

namespace bdt::ntp {
namespace {

const std::string broken = std::string(BDTEVAL_GOLDEN_BROKEN_DIR) + "/trelvander.ntp";

// Splits at newlines and drops them; a newline at the end of the text does not add an empty line,
// so the size is the number of lines written.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of ntuple `id` the writing run handed over, as --hex writes them.
std::vector<std::string> written_rows(int id) {
  std::ifstream in(std::string(BDTEVAL_GOLDEN_BROKEN_DIR) + "/broken.rows");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int row_id = 0;
    words >> row_id;
    if (row_id != id) continue;
    std::string row;
    for (std::string w; words >> w;) row += (row.empty() ? "" : ",") + w.substr(2);
    rows.push_back(row);
  }
  return rows;
}

TEST(UnfinishedFile, IsNotListedAsWhole) {
  // Listing the file and asking for one ntuple must both be refused, with nothing on standard
  // output that could be taken for a complete result.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{broken}, std::vector<std::string>{broken, "12"}}) {
    const RunResult r = run_ntpdump(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("ntpdump: " + broken + ": incomplete file: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("record quota"), std::string::npos) << r.err;
  }
}

// The rows the fixture's README lists as still in the file, and a word on
// what was recovered and what is lost; still a failure status.
TEST(UnfinishedFile, SalvageWritesTheCompleteBuffersAndSaysSo) {
  const RunResult list = run_ntpdump({"--salvage", broken});
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.out.find("ntuple 10  entries 768  "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("ntuple 12  entries 15300  "), std::string::npos) << list.out;
  const auto messages = text_lines(list.err);
  // Asserted before the messages are indexed. The lines about the ntuples come second and third,
  // in the order 10, 12.
  ASSERT_EQ(messages.size(), 3u) << list.err;
  EXPECT_EQ(messages[1], "ntpdump: " + broken +
                             ": salvaged 768 rows of ntuple 10 (all 3 of its row buffers); the "
                             "rest is lost");
  EXPECT_EQ(messages[2], "ntpdump: " + broken +
                             ": salvaged 15300 rows of ntuple 12 (all 90 of its row buffers); the "
                             "rest is lost");

  // The counts are whole buffers: 768 is 3 buffers of 256 rows, and 15300 is 90 buffers of 170.
  for (const auto& [id, count] : {std::pair{10, 768u}, std::pair{12, 15300u}}) {
    const RunResult rows = run_ntpdump({"--salvage", "--hex", broken, std::to_string(id)});
    EXPECT_EQ(rows.status, 1);
    std::vector<std::string> lines = text_lines(rows.out);
    // One line more than the rows, for the column names, which are then removed so that both lists
    // hold data alone.
    ASSERT_EQ(lines.size(), count + 1) << id;
    lines.erase(lines.begin());  // the column names
    std::vector<std::string> expected = written_rows(id);
    // The writing run handed over more rows than can be salvaged; were the counts equal, the case
    // would not show any loss. Cutting the list to `count` then requires the salvaged rows to be
    // the first ones written, in order and without gaps.
    ASSERT_GT(expected.size(), count);
    expected.resize(count);
    EXPECT_EQ(lines, expected) << id;
  }
}

}  // namespace
}  // namespace bdt::ntp
