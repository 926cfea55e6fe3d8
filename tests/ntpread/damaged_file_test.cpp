// Hand-damaged copies of golden files: each must give an ntp::Error whose
// message names the problem, never a crash or a wrong success.
#include <gtest/gtest.h>

#include <functional>

#include "format/file_format.h"
#include "tests/ntpread/file_image.h"
#include "tests/ntpread/golden_cases.h"
#include "tests/ntpread/read_everything.h"
#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {
namespace {

using namespace format;
using test::FileImage;

// One way of spoiling a golden file, with the text its error must contain. golden is a case name
// that test::golden_file looks up, damage edits an in-memory copy, so the file on disk keeps its
// bytes, and message is matched as a substring, so it can leave out details that do not matter to
// the case.
struct DamageCase {
  const char* name;
  const char* golden;
  std::function<void(FileImage&)> damage;
  const char* message;  // must appear in the error
};

constexpr const char* small = "golden/worked_example";   // format 0, 6 records, 2 keys
constexpr const char* buffered = "golden/gen_2000x100";  // format 0, 121 keys
constexpr const char* extended = "golden-qe/tiny";       // format 1, 4 directory records
constexpr const char* extended_big = "golden-qe/g20k";   // format 1, directory record 96

// Format 0 cycle words: w0 = previous | IR2 << 16, w2 = IR1 << 16 | IP1,
// w3 = length | cycle << 20. Format 1: w2 IR1, w3 IP1, w4 length, w5 IR2, w6 ID.
void set_cycle(FileImage& f, int32_t id, int32_t n, uint64_t word, uint32_t value) {
  // cycle_entry gives the directory word of w0, so word is a zero-based offset within the entry of
  // the key's newest cycle. The whole word is replaced, so both packed halves must be supplied. In
  // format 0, 0x00040401 in w2 means record 4, word 1025, one past the 1024 words of a record;
  // 0x001FFFFF in w3 means cycle 1 with 1048575 words.
  f.set_dir(f.cycle_entry(id, n) + word, value);
}
// Lets a case change one packed field and keep the rest: read the word, alter some bits and hand
// the result back to set_cycle.
uint32_t cycle(FileImage& f, int32_t id, int32_t n, uint64_t word) {
  return f.dir(f.cycle_entry(id, n) + word);
}

// Each case gets a fresh image, so damage does not add up between cases. The truncations show how
// close two checks can lie: small has 6 records of 4096 bytes, so 5 * 4096 + 100 bytes is no whole
// number of records, while 5 * 4096 bytes is, and is refused because the directory still counts
// record 6 as in use. Where one change would upset a second fact as well, a case adjusts that fact
// too, so that the intended check is the one that speaks.
const DamageCase cases[] = {
    // Truncation.
    {"empty_file", small, [](FileImage& f) { f.truncate(0); }, "too short"},
    {"lock_record_only", small, [](FileImage& f) { f.truncate(4096); }, "too short"},
    {"half_directory", small, [](FileImage& f) { f.truncate(4096 + 2048); }, "too short"},
    {"mid_record", small, [](FileImage& f) { f.truncate(5 * 4096 + 100); }, "whole number"},
    {"last_record_missing", small, [](FileImage& f) { f.truncate(5 * 4096); }, "truncated"},
    {"data_records_missing", buffered, [](FileImage& f) { f.truncate(40 * 4096); }, "truncated"},
    {"extended_data_cut", extended, [](FileImage& f) { f.truncate(4 * 4096); }, "truncated"},
    {"extended_directory_cut", extended, [](FileImage& f) { f.truncate(3 * 4096); },
     "says 4 directory records"},

    // Directory header words.
    {"exchange_bit_cleared", small, [](FileImage& f) { f.set_dir(kDirModes, 3); }, "exchange"},
    {"format_version_2", small, [](FileImage& f) { f.set_dir(kDirFormatVersion, 2); },
     "format version 2"},
    {"le_huge", small, [](FileImage& f) { f.set_dir(kDirLe, 0x7FFFFFFF); }, "record length"},
    {"nrd_huge", small, [](FileImage& f) { f.set_dir(kDirNrd, 0xFFFFFFF); }, "record length"},
    {"lb_negative", small, [](FileImage& f) { f.set_dir(kDirLb, 0xFFFFFFFF); }, "record length"},
    {"ld_outside", small, [](FileImage& f) { f.set_dir(kDirLd, 5000); }, "record length"},
    {"records_used_huge", small, [](FileImage& f) { f.set_dir(kDirRecordsUsed, 0x7FFFFFFF); },
     "truncated"},
    {"directory_record_0", extended, [](FileImage& f) { f.set_dir(kDirNrd + 2, 0); },
     "is record 0"},
    {"directory_record_beyond", extended, [](FileImage& f) { f.set_dir(kDirNrd + 3, 99999); },
     "is record 99999"},
    {"directory_record_twice", extended, [](FileImage& f) { f.set_dir(kDirNrd + 3, 3); }, "twice"},
    {"lk_huge", small, [](FileImage& f) { f.set_dir(kDirLk, 0x7FFFFFFF); }, "out of order"},
    {"lf_before_lk", small, [](FileImage& f) { f.set_dir(kDirLf, f.dir(kDirLk) - 3); },
     "out of order"},
    {"lc_zero", small, [](FileImage& f) { f.set_dir(kDirLc, 0); }, "out of order"},
    {"lc_past_le", small, [](FileImage& f) { f.set_dir(kDirLc, f.dir(kDirLe) + 100); },
     "out of order"},
    {"key_count_huge", small, [](FileImage& f) { f.set_dir(kDirKeyCount, 0x7FFFFFFF); },
     "keys do not fill"},
    {"key_count_negative", small, [](FileImage& f) { f.set_dir(kDirKeyCount, 0xFFFFFFFF); },
     "keys do not fill"},
    {"key_words_3", small, [](FileImage& f) { f.set_dir(kDirWordsPerKey, 3); },
     "keys have 3 words"},
    {"record_length_word", small,
     [](FileImage& f) { f.set_dir(f.dir(kDirLb) + kBlockRecordLength, 4096); }, "record length"},

    // Keys and cycle entries.
    {"key_cycle_pointer_huge", small,
     [](FileImage& f) { f.set_dir(f.key_entry(10, 0), 0xFFFFFFFF); }, "outside the cycle area"},
    {"key_cycle_pointer_in_free_area", small,
     [](FileImage& f) { f.set_dir(f.key_entry(12, 0), f.dir(kDirLc) - 1); },
     "outside the cycle area"},
    {"keys_share_a_cycle", buffered,
     [](FileImage& f) { f.set_dir(f.key_entry(12, 5), f.dir(f.key_entry(12, 6))); },
     "same cycle entry"},
    {"duplicate_key", small, [](FileImage& f) { f.set_dir(f.key_entry(12, 0) + 1, 10); }, "twice"},
    {"first_record_0", small, [](FileImage& f) { set_cycle(f, 10, 0, 2, 0x00000001); },
     "word 1 of record 0 with 1114 words, not inside a data record"},
    {"first_record_beyond_file", small, [](FileImage& f) { set_cycle(f, 10, 0, 2, 0xFFFF0001); },
     "record 65535 with"},
    {"first_record_is_directory", small, [](FileImage& f) { set_cycle(f, 10, 0, 2, 0x00030001); },
     "word 1 of record 3 with 1114 words, not inside a data record"},
    {"first_word_0", small, [](FileImage& f) { set_cycle(f, 10, 0, 2, 0x00040000); },
     "starts at word 0"},
    {"first_word_past_record", small, [](FileImage& f) { set_cycle(f, 10, 0, 2, 0x00040401); },
     "starts at word 1025"},
    {"length_0", small, [](FileImage& f) { set_cycle(f, 10, 0, 3, 0x00100000); }, "with 0 words"},
    {"length_past_file", small, [](FileImage& f) { set_cycle(f, 10, 0, 3, 0x001FFFFF); },
     "key (10,0) cycle 1 (cycle at directory word 2045) runs on into record 7"},
    {"continuation_beyond_file", small, [](FileImage& f) { set_cycle(f, 10, 0, 0, 0x00070000); },
     "continues in record 7, not in the next data record 5"},
    {"continuation_loops_to_itself", small,
     [](FileImage& f) { set_cycle(f, 10, 0, 0, 0x00040000); },
     "continues in record 4, not in the next data record 5"},
    {"continuation_missing", small, [](FileImage& f) { set_cycle(f, 10, 0, 0, 0); },
     "continues in record 0, not"},
    {"extended_length_huge", extended, [](FileImage& f) { set_cycle(f, 12, 0, 4, 0xFFFFFFFF); },
     "key (12,0) cycle 1 (cycle at directory word 4083) runs on into record 9"},
    {"extended_cycle_of_other_id", extended, [](FileImage& f) { set_cycle(f, 12, 0, 6, 10); },
     "belongs to ID 10"},
    {"extended_continuation_into_directory", extended_big,
     [](FileImage& f) {
       // A buffer continuing after directory record 96 is made to continue in it.
       for (int32_t n = 1;; ++n) {
         // n has no upper limit. The loop ends at the buffer whose IR2 (w5) is 97; if there were
         // none, key_entry would throw at the first missing number. Writing 96 there sends the
         // second part of that buffer into the directory record that data has to skip.
         if (cycle(f, 12, n, 5) == 97) return set_cycle(f, 12, n, 5, 96);
       }
     },
     "continues in record 96, not in the next data record 97"},
    {"extended_buffer_in_directory", extended_big, [](FileImage& f) { set_cycle(f, 12, 3, 2, 96); },
     "record 96 with 1035 words, not inside a data record"},

    // Object and bank structure.
    {"object_length_mismatch", small,
     [](FileImage& f) { f.set_object_word(10, 0, 2, f.word_at(f.object_word(10, 0, 2)) + 1); },
     "is not the object length"},
    {"bank_without_link_count", small,
     [](FileImage& f) { f.set_object_word(10, 0, 6, 0x00030005); }, "no link count"},
    {"bank_nl_disagrees", small, [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", -3, 7); },
     "disagrees"},
    {"bank_nd_huge", small, [](FileImage& f) { f.set_bank_word(12, 0, "HIDN", -1, 0x7FFFFFFF); },
     "runs past the object"},
    {"no_hidn_bank", small, [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", -4, 0x5849444E); },
     "no HIDN bank"},
    {"no_hcon_in_header", small,
     [](FileImage& f) { f.set_bank_word(12, 0, "HCON", -4, 0x58434F4E); }, "no HCON bank"},
    {"no_hcon_in_buffer", buffered, [](FileImage& f) { f.set_bank_word(12, 5, "HCON", -4, 0); },
     "buffer key (12,5)"},
    {"buffer_object_too_long", buffered, [](FileImage& f) { set_cycle(f, 12, 7, 3, 0x00107FFF); },
     "overlap in record 11"},

    // HIDN contents.
    {"not_an_ntuple", small, [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", kHidnStatus, 0); },
     "no ntuple bit"},
    {"column_wise", small, [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", -2, 3); }, "row-wise"},
    {"ndim_0", small, [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", kHidnColumns, 0); },
     "NDIM is 0"},
    {"ndim_huge", small,
     [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", kHidnColumns, 0x7FFFFFFF); },
     "cannot hold a row"},
    {"ndim_beyond_tags", small,
     [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", kHidnColumns, 30); }, "tags at data words"},
    {"entries_negative", small,
     [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", kHidnEntries, 0xFFFFFFFF); }, "negative"},
    {"entries_beyond_buffers", small,
     [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", kHidnEntries, 1000); }, "do not match"},
    {"buffers_beyond_file", small,
     [](FileImage& f) {
       // The two counts are changed together so that they agree: 1000 buffers of 256 rows plus one
       // row in the header make 256001 entries. What remains wrong is that a directory of 2 keys
       // cannot hold 1000 row buffers.
       f.set_bank_word(10, 0, "HIDN", kHidnBuffersOnDisk, 1000);
       f.set_bank_word(10, 0, "HIDN", kHidnEntries, 1000 * 256 + 1);
     },
     "the directory has only 2 keys"},
    {"buffer_key_missing", small,
     [](FileImage& f) {
       // Unlike the 1000 buffers above, one buffer does not exceed the 2 keys of the directory, so
       // the error has to come from looking up key (10,1). The entries follow suit: 256 rows in
       // the buffer plus 1 in the header give 257.
       f.set_bank_word(10, 0, "HIDN", kHidnBuffersOnDisk, 1);
       f.set_bank_word(10, 0, "HIDN", kHidnEntries, 257);
       // The next free word is rows times columns plus 1, just as 110 rows of 6 give word 661 in a
       // later case. One row of 4 words therefore gives 5.
       f.set_bank_word(10, 0, "HIDN", kHidnNextWord, 5);  // the one row in the header
     },
     "ntuple 10 counts 1 row buffers, but row buffer (10,1) is not in the directory"},
    {"title_outside", small,
     [](FileImage& f) { f.set_bank_word(12, 0, "HIDN", kHidnTitleFirst, 0xFFFFFFF0); },
     "title at data words"},
    {"title_too_long", small,
     [](FileImage& f) { f.set_bank_word(12, 0, "HIDN", kHidnTitleWords, 100); },
     "title at data words"},
    {"tags_at_0", small, [](FileImage& f) { f.set_bank_word(12, 0, "HIDN", kHidnTagsFirst, 0); },
     "tags at data words 0"},

    // Facts stated twice that disagree ("damaged file: ..."): each damage
    // leaves every part readable on its own.
    {"entries_past_header_buffer", buffered,
     [](FileImage& f) {
       // bank_word gives an object word number, object_word turns it into a byte offset and
       // word_at reads the count there, so 20000 becomes 20050. The 117 buffers of 170 rows hold
       // 19890, which leaves 160 rows for the header, but its buffer is filled for 110.
       f.set_bank_word(
           12, 0, "HIDN", kHidnEntries,
           f.word_at(f.object_word(12, 0, f.bank_word(12, 0, "HIDN", kHidnEntries))) + 50);
     },
     "ntuple 12: its header counts 20050 rows, 117 row buffers of 170 and 160 in the header's "
     "buffer, but that buffer is filled up to word 661 (110 rows of 6)"},
    {"entries_short_of_header_buffer", small,
     [](FileImage& f) { f.set_bank_word(10, 0, "HIDN", kHidnEntries, 10); },
     "ntuple 10: its header counts 10 rows"},
    {"third_record_zeroed", small,
     [](FileImage& f) {
       // Bytes 8192 to 12287 are record 3, which holds directory words 1025 to 2048. Record 2,
       // with the header words and the record list, stays whole, so the directory can still be
       // located, but the key entry at word 1044 now reads as key (0,0) with a cycle pointer of 0.
       for (uint64_t off = 2 * 4096; off < 3 * 4096; off += 4) f.set_word_at(off, 0);
     },
     "damaged file: key (0,0) at directory word 1044 has no cycle"},
    {"header_key_id_flipped", small,
     [](FileImage& f) { f.set_dir(f.key_entry(10, 0) + kKeyId, 10 ^ (1u << 25)); },
     "the header of ntuple 33554442 holds the header bank of ntuple 10"},
    {"buffer_key_number_changed", buffered,
     [](FileImage& f) { f.set_dir(f.key_entry(12, 5) + kKeyNumber, 500); },
     "row buffer (12,5) is not in the directory"},
    {"lock_record_written", small, [](FileImage& f) { f.set_word_at(400, 1); },
     "record 1, the lock record, is not all zeros (word 101)"},
    {"record_appended", small, [](FileImage& f) { f.bytes().resize(7 * 4096); },
     "says records 2..6 are in use, but the file has 7 records"},
    {"bitmap_bit_cleared", small,
     [](FileImage& f) {
       // w is a directory word number, and bitmap_bit_of(5) is the mask for record 5 within that
       // word. Clearing this one bit leaves records 2, 3, 4 and 6 marked, while the header still
       // says that 2..6 are in use.
       const uint64_t w = f.dir(kDirLb) + kBlockBitmap;
       f.set_dir(w, f.dir(w) & ~bitmap_bit_of(5));
     },
     "does not mark exactly records 2..6"},
    {"free_words_miscounted", small,
     [](FileImage& f) { f.set_dir(kDirFreeWords, f.dir(kDirFreeWords) + 1); },
     "free words, but LC - LF - 1 is"},
    {"key_types_changed", small, [](FileImage& f) { f.set_dir(kDirKeyTypes, 0x11); },
     "key types 17, not two integers"},
    {"buffer_not_hidden", buffered,
     [](FileImage& f) { set_cycle(f, 12, 5, 1, cycle(f, 12, 5, 1) & ~kCycleFlagsMask); },
     "key (12,5): cycle 1 has flags 0, expected 8 (a hidden row buffer)"},
    {"header_hidden", small,
     [](FileImage& f) { set_cycle(f, 10, 0, 1, cycle(f, 10, 0, 1) | kHiddenKeyFlag); },
     "key (10,0): cycle 1 has flags 8, expected 0 (a header)"},
    {"cycle_renumbered", small,
     [](FileImage& f) { set_cycle(f, 10, 0, 3, cycle(f, 10, 0, 3) + (1u << kCycleNumberShift)); },
     "key (10,0): its oldest cycle is numbered 2, not 1"},
    {"first_header_cycle_renumbered", buffered,
     [](FileImage& f) {
       // The low half of w0 is the directory word of the previous cycle. Following it reaches the
       // older header of key (12,0), which cycle() cannot address because it starts from the
       // newest one.
       const uint64_t older = cycle(f, 12, 0, 0) & kLowHalfWord;
       // older + 3 is w3, where the cycle number sits above the length. Adding one unit of the
       // number turns 1 into 2 and leaves the length alone, so cycle 2 now has another cycle 2
       // before it.
       f.set_dir(older + 3, f.dir(older + 3) + (1u << kCycleNumberShift));
     },
     "key (12,0): cycle 2 is preceded by cycle 2"},
    {"cycle_of_no_key", small,
     [](FileImage& f) {
       // A format 0 cycle entry has 4 words, w0 to w3. Moving LC down by 4, from 2041 to 2037,
       // turns the end of the free area into one more entry, to which no key points.
       f.set_dir(kDirLc, f.dir(kDirLc) - 4);
       // The count has to drop by the same 4 words to stay equal to LC - LF - 1; otherwise this
       // would also be a miscount like free_words_miscounted.
       f.set_dir(kDirFreeWords, f.dir(kDirFreeWords) - 4);
     },
     "the cycle entry at directory word 2037 belongs to no key"},
    {"buffers_in_one_place", buffered,
     [](FileImage& f) {
       // A buffer's place is spread over two words: w2 holds its first record and word, w0 the
       // record it continues in. Copying both gives buffer 6 a start and a continuation that
       // belong together, so the shared space is what is wrong. Its w3, with length and cycle
       // number, stays its own.
       set_cycle(f, 12, 6, 0, cycle(f, 12, 5, 0));
       set_cycle(f, 12, 6, 2, cycle(f, 12, 5, 2));
     },
     "overlap in record"},
    {"buffers_swapped", buffered,
     [](FileImage& f) {
       // Both entries are located before either is changed. After the first write two keys carry
       // the number 2, and a search for (12,2) could return the entry just renumbered.
       const uint64_t first = f.key_entry(12, 1), second = f.key_entry(12, 2);
       // Each entry keeps its cycle pointer, and with it its data; the numbers alone trade places.
       // Both keys still exist, so what gives the swap away is where the buffers lie in the file.
       f.set_dir(first + kKeyNumber, 2);
       f.set_dir(second + kKeyNumber, 1);
     },
     "row buffer (12,2) lies in record"},
    {"write_position_moved", small,
     [](FileImage& f) { f.set_dir(kDirNextWord, f.dir(kDirNextWord) + 1); },
     "but directory words 19 and 20 say writing stopped before word 186 of record 6"},
    {"output_buffer_record_changed", small, [](FileImage& f) { f.set_dir(kDirBufferRecord, 0); },
     "the output buffer holds record 0, but record 6 is the one being filled"},
    {"words_used_too_few", small, [](FileImage& f) { f.set_dir(kDirWordsUsed, 100); },
     "directory words 14-15 count 100 words written, fewer than"},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct, which has no stream output, would be shown as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The instantiated tests are listed under HandDamaged/DamagedFile, so the plain TEST further down
// can use the suite name DamagedFile without clashing with this fixture.
class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

// The damage is done outside the try block, so a failed lookup in FileImage is not mistaken for
// the reader refusing the file. An exception of a type other than Error is not caught here either,
// and GoogleTest reports it as a failure.
TEST_P(DamagedFile, GivesAnErrorNamingTheProblem) {
  const DamageCase& c = GetParam();
  FileImage image(test::golden_file(c.golden));
  c.damage(image);
  try {
    // The summary is dropped: getting past this call means the damage went unnoticed, and FAIL
    // then ends the test.
    read_everything(image.view());
    FAIL() << "no error; expected one mentioning '" << c.message << "'";
  } catch (const Error& e) {
    // On a mismatch the full message is printed, which shows which check spoke first.
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

// Case names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(HandDamaged, DamagedFile, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

// A file whose records are 2048 words long is recognised as such and refused.
TEST(DamagedFile, OtherRecordLengthIsNamed) {
  FileImage image(test::golden_file(small));
  // Three records of 2048 words, 8192 bytes each. The vector starts out as zeros, so record 1 is
  // an empty lock record.
  std::vector<std::byte> other(3 * 8192);
  // Record 2 lies at bytes 4096 to 8191 in the golden file but starts at byte 8192 with the longer
  // records. The header words keep their places within the record, so just the ones that depend on
  // the record length are changed below.
  std::copy(image.bytes().begin() + 4096, image.bytes().begin() + 8192, other.begin() + 8192);
  // Directory words count from 1, so byte offset 4 * n within the record is word n + 1: 37, 29 and
  // 41 address words 38, 30 and 42. A directory of 2048 words fills exactly one record of this
  // length.
  FileImage::set_word(other, 8192 + 4 * 37, 1);     // NRD: one directory record
  FileImage::set_word(other, 8192 + 4 * 29, 2048);  // LE
  FileImage::set_word(other, 8192 + 4 * 41, 2048);  // LB+1, the record length
  try {
    read_everything(other);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "record length is 2048 words; only 1024-word records are supported");
  }
}

}  // namespace
}  // namespace bdt::ntp
