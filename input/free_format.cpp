#include "input/free_format.h"

#include <bit>
#include <span>

#include "input/byte_masks.h"
#include "input/number_text.h"
#include "input/short_number.h"

namespace bdt {
namespace {

bool is_blank(int c) { return kItemBytes[static_cast<char>(c)] == ItemByte::blank; }
bool ends_token(int c) {
  return c == TextFile::kEnd || kItemBytes[static_cast<char>(c)] != ItemByte::other;
}

// Where the item bytes lie in the 64 bytes from a point of the block: bit i
// for byte i. Found sixteen bytes at a time, so that the items inside are
// delimited by bit operations on registers rather than byte by byte.
struct ItemMasks {
  static constexpr int kBytes = 64;
  uint64_t blanks = 0, commas = 0, ends = 0, digits = 0, points = 0;

  explicit ItemMasks(const char* at) {
    const std::span<const char> blank_bytes(kItemEnds, kBlankCount);
    for (int part = 0; part < kBytes / kMaskBytes; ++part) {
      const ByteWindow window(at + part * kMaskBytes);
      const int shift = part * kMaskBytes;
      const uint64_t part_blanks = window.equal_to(blank_bytes);
      const uint64_t part_commas = window.equal_to(',');
      blanks |= part_blanks << shift;
      commas |= part_commas << shift;
      ends |= (part_blanks | part_commas | window.equal_to('/')) << shift;
      digits |= uint64_t{window.digits()} << shift;
      points |= uint64_t{window.equal_to('.')} << shift;
    }
  }
};

// Longest item the masks convert; longer ones go the general way.
constexpr int kMaxPlainItem = 15;

}  // namespace

FreeFormatReader::Reals FreeFormatReader::read_reals(float* values, int count) {
  int v = 0;
  while (v < count) {
    if (!slash_seen_ && repeats_left_ == 0) v = read_plain_reals(values, v, count);
    if (v == count) break;
    float x;
    switch (const Item item = next_real(x)) {
      case Item::value: values[v++] = x; break;
      case Item::null: ++v; break;
      default: return {v, item};
    }
  }
  return {count, Item::value};
}

// Entries first.. of the read while each is a short number between blanks
// or after its comma, found from masks of the block; stops before the
// first other item (or the end of the block), which next() then takes.
// Returns the entry it stopped at.
BDT_SCAN_TARGETS int FreeFormatReader::read_plain_reals(float* values, int first, int count) {
  const char* base = file_.cursor();
  ItemMasks masks(base);
  int at = 0;  // offset of the scan from base
  bool expect_separator = expect_separator_;
  int v = first;
  while (v < count) {
    const uint64_t non_blank = ~masks.blanks >> at;
    if (non_blank == 0) {  // only blanks up to the end of the masks
      base += ItemMasks::kBytes;
      masks = ItemMasks(base);
      at = 0;
      continue;
    }
    at += std::countr_zero(non_blank);
    if ((masks.commas >> at) & 1) {
      if (!expect_separator) break;  // a null entry
      expect_separator = false;
      if (++at == ItemMasks::kBytes) {
        base += at;
        masks = ItemMasks(base);
        at = 0;
      }
      continue;
    }
    const int length = std::countr_zero(masks.ends >> at);  // up to 64: no end seen
    if (at + length >= ItemMasks::kBytes && at > 0) {
      // The item may run on past the masks: look again from where it
      // starts. (The zero byte at the block's end is no blank, so the
      // masks never move past it.)
      base += at;
      masks = ItemMasks(base);
      at = 0;
      continue;
    }
    if (length == 0 || length > kMaxPlainItem) break;  // a slash, or a long item
    float x;
    const TokenMasks token{static_cast<uint32_t>(masks.digits >> at),
                           static_cast<uint32_t>(masks.points >> at)};
    if (!convert_plain_decimal(base + at, length, token, x) &&
        !convert_short_token(base + at, length, token, 0, x))
      break;
    values[v++] = x;
    at += length;
    expect_separator = true;
  }
  file_.advance_to(base + at);
  expect_separator_ = expect_separator;
  return v;
}

void FreeFormatReader::begin_read() {
  expect_separator_ = false;
  slash_seen_ = false;
  repeats_left_ = 0;
  repeated_.clear();
}

FreeFormatReader::Item FreeFormatReader::convert(const std::string& text, bool real,
                                                 int32_t* integer_out, float* real_out) {
  if (text.empty()) return Item::null;
  if (real) return parse_real(text, RealForm{}, *real_out) ? Item::value : Item::bad;
  return parse_int32(text, *integer_out) ? Item::value : Item::bad;
}

FreeFormatReader::Item FreeFormatReader::next(bool real, int32_t* integer_out, float* real_out) {
  if (slash_seen_) return Item::slash;
  if (repeats_left_ > 0) {
    --repeats_left_;
    return convert(repeated_, real, integer_out, real_out);
  }

  for (;;) {
    file_.skip_while(is_blank);
    const int c = file_.peek();
    if (c == TextFile::kEnd) return Item::end_of_file;
    if (c == ',') {
      file_.get();
      if (expect_separator_) {  // the comma after a value
        expect_separator_ = false;
        continue;
      }
      return Item::null;  // nothing between two commas, or before the first
    }
    if (c == '/') {
      file_.get();
      slash_seen_ = true;
      return Item::slash;
    }
    break;
  }

  item_line_ = file_.line();
  token_.clear();
  if (!file_.take_until(token_, kMaxToken, ends_token)) return Item::bad;
  expect_separator_ = true;

  // r*c and r*: a positive repeat count, then the value or nothing.
  const size_t star = token_.find('*');
  if (star != std::string::npos && star > 0 && token_.find_first_not_of("0123456789") == star) {
    int32_t count = 0;
    if (!parse_int32(std::string_view(token_).substr(0, star), count) || count <= 0)
      return Item::bad;
    repeated_ = token_.substr(star + 1);
    repeats_left_ = count - 1;
    return convert(repeated_, real, integer_out, real_out);
  }
  return convert(token_, real, integer_out, real_out);
}

}  // namespace bdt
