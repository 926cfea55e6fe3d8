// The event reader's second fast way, for lists that the token stage
// (read_plain_reals) does not take, commas between the values above all:
// items delimited from masks of 64 bytes at a time, one after the other,
// a comma after a value passed over; stops before any other item, which
// next() then takes.
#include <bit>
#include <span>

#include "input/byte_masks.h"
#include "input/free_format.h"
#include "input/short_number.h"

namespace bdt {
namespace {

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

// Entries first.. of the read while each is a short number between blanks
// or after its comma, found from masks of the block; stops before the
// first other item (or the end of the block), which next() then takes.
// Returns the entry it stopped at.
BDT_SCAN_TARGETS int FreeFormatReader::read_masked_reals(float* values, int first, int count) {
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

}  // namespace bdt
