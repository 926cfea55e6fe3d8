#include "input/free_format.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "input/blank_tokens.h"
#include "input/byte_masks.h"
#include "input/number_text.h"
#include "input/number_token.h"
#include "input/short_number.h"

namespace bdt {
namespace {

bool is_blank(int c) { return kItemBytes[static_cast<char>(c)] == ItemByte::blank; }
bool ends_token(int c) {
  return c == TextFile::kEnd || kItemBytes[static_cast<char>(c)] != ItemByte::other;
}

static_assert(std::equal(std::begin(blank_tokens_detail::kBlanks),
                         std::end(blank_tokens_detail::kBlanks), kItemEnds,
                         kItemEnds + kBlankCount),
              "the fast path splits tokens at the blanks of the general one");

// Bytes scanned ahead at most per call, so that token offsets stay small.
constexpr size_t kMaxScan = size_t{1} << 20;
// And per token wanted: more than a short number and its blanks take, in
// the widest fields programs write (17 columns of list-directed output).
constexpr uint32_t kReachPerToken = 24;
static_assert(BlankTokens::kMaxTokens * kReachPerToken + BlankTokens::kChunk <=
              BlankTokens::kMaxReach);

// A token of any short form; false for others (and longer ones).
BDT_SCAN_INLINE bool convert_short(const char* token, uint32_t length, float& out) {
  return length <= number_token_detail::kMaxLength &&
         convert_number_token(token, static_cast<int>(length), out);
}

// The same for the odd token among plain decimals: out of line, so that
// their loop stays small.
[[gnu::noinline]] bool convert_short_apart(const char* token, uint32_t length, float& out) {
  return convert_short(token, length, out);
}

// Stage two: the tokens found at base while each is a short number, into
// out[0..]; returns how many. First the digits' values and factors of all,
// nothing carried from one token to the next; then the values formed
// together, which the compiler does several at a time.
//
// For files where most tokens are short plain decimals: those the shortest
// way and the odd other one the general way, in one loop. `others` counts
// the tokens the shortest way did not take.
BDT_SCAN_INLINE int convert_plain_first(const char* base, const BlankTokens& tokens, float* out,
                                        int& others) {
  uint32_t mantissas[BlankTokens::kMaxTokens];
  double factors[BlankTokens::kMaxTokens];
  int t = 0;
  for (;; ++t, ++others) {
    for (; t < tokens.clean; ++t)
      if (!clean_decimal_parts(base + tokens.start[t], tokens.end[t] - tokens.start[t],
                               mantissas[t], factors[t]))
        break;
    float x;
    if (t == tokens.found ||
        !convert_short_apart(base + tokens.start[t], tokens.end[t] - tokens.start[t], x))
      break;
    mantissas[t] = 1;  // 1 x x is x exactly
    factors[t] = x;
  }
  for (int i = 0; i < t; ++i) out[i] = clean_decimal_value(mantissas[i], factors[i]);
  return t;
}

}  // namespace

// The same where other tokens are frequent: `sorted`, in three passes, so
// that the mixing costs no mispredicted branches (a try of each token as a
// plain decimal, its value formed with nothing carried from one to the
// next; the others; the values of all); or all the general way. Apart from
// the loop above, so that it stays small.
[[gnu::noinline]] BDT_SCAN_TARGETS int convert_mixed_tokens(const char* base,
                                                            const BlankTokens& tokens, bool sorted,
                                                            float* out, int& others) {
  uint32_t mantissas[BlankTokens::kMaxTokens];
  double factors[BlankTokens::kMaxTokens];
  uint8_t rest[BlankTokens::kMaxTokens];
  int n = 0;
  int t = 0;
  if (sorted) {
    for (; t < tokens.clean; ++t) {
      const bool plain = clean_decimal_parts<true>(
          base + tokens.start[t], tokens.end[t] - tokens.start[t], mantissas[t], factors[t]);
      rest[n] = static_cast<uint8_t>(t);
      n += !plain;
    }
    others = n;
  }
  for (; t < tokens.found; ++t) rest[n++] = static_cast<uint8_t>(t);
  int stop = tokens.found;
  for (int i = 0; i < n; ++i) {
    const int r = rest[i];
    float x;
    if (!convert_short(base + tokens.start[r], tokens.end[r] - tokens.start[r], x)) {
      stop = r;
      break;
    }
    mantissas[r] = 1;
    factors[r] = x;
  }
  for (int i = 0; i < stop; ++i) out[i] = clean_decimal_value(mantissas[i], factors[i]);
  return stop;
}

namespace {

// How the token stage takes the tokens of a call.
enum class TokenWay {
  plain_first,  // short plain decimals the shortest way, the others one by one
  sorted,       // the same in passes, for tokens of mixed forms
  general,      // every token the general way
};

}  // namespace

FreeFormatReader::Reals FreeFormatReader::read_reals(float* values, int count) {
  int v = 0;
  while (v < count) {
    if (!slash_seen_ && repeats_left_ == 0) {
      // With the table of shapes, files of dense short plain decimals
      // (bdtgen's) still go the plain way, which is quicker on them; the
      // others by the table, trying the plain way again now and then.
      if (shaped_calls_ > 0) {
        v = read_shaped_reals(values, v, count);
        shaped_calls_ = (shaped_calls_ + 1) % 64;
      } else {
        v = read_plain_reals(values, v, count);
        if (shapes_ && !dense_plain_) shaped_calls_ = 1;
      }
      if (v < count) v = read_masked_reals(values, v, count);
    }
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

// Entries first.. of the read while each token has a shape the table of
// shapes takes (token_shapes.h); returns the entry it stopped at.
int FreeFormatReader::read_shaped_reals(float* values, int first, int count) {
  const TokenShapes::Read read =
      shapes_->read_reals(file_.cursor(), file_.end(), values + first, count - first);
  file_.advance_to(read.stop);
  if (read.values > 0) expect_separator_ = true;
  return first + read.values;
}

// The same without the table: entries first.. of the read while each is a
// short number between blanks: stage one finds the tokens of the bytes ahead (blank_tokens.h),
// stage two converts them, each on its own. A token holding anything else (a comma, a slash, a
// star, a letter) is no short number, so the reading stops at its start and next() takes it, as it
// takes a token that may run on into the next block. Returns the entry it stopped at.
BDT_SCAN_TARGETS int FreeFormatReader::read_plain_reals(float* values, int first, int count) {
  const char* base = file_.cursor();
  const size_t ahead = static_cast<size_t>(file_.end() - base);
  auto block_left = static_cast<uint32_t>(std::min(ahead, kMaxScan));
  BlankTokens tokens;
  int v = first;
  while (v < count) {
    const int wanted = std::min(count - v, BlankTokens::kMaxTokens);
    // Far enough for the tokens of a line however spaced, and not much
    // farther: what lies past a long token or another kind of item may be
    // scanned again after next() has read it.
    const uint32_t reach = static_cast<uint32_t>(wanted) * kReachPerToken + BlankTokens::kChunk;
    find_blank_tokens(base, std::min(block_left, reach), wanted, tokens);
    // Files of one form mostly: the way that suited the tokens of the
    // last calls; where most were no short plain decimals, every token the
    // general way, trying plain decimals again now and then.
    int others = 0;
    const TokenWay way = general_calls_ > 0 ? TokenWay::general
                         : mixed_tokens_    ? TokenWay::sorted
                                            : TokenWay::plain_first;
    const int t =
        way == TokenWay::plain_first
            ? convert_plain_first(base, tokens, values + v, others)
            : convert_mixed_tokens(base, tokens, way == TokenWay::sorted, values + v, others);
    if (way == TokenWay::general) {
      general_calls_ = (general_calls_ + 1) % 64;
    } else if (tokens.clean >= 8) {
      general_calls_ = 2 * others > tokens.clean;
      mixed_tokens_ = 16 * others > tokens.clean;
    }
    dense_plain_ = way != TokenWay::general && tokens.single_blanks && 4 * others <= t;
    v += t;
    if (t > 0) expect_separator_ = true;
    if (t < tokens.found) {  // a token of another kind: next() goes on from its start
      base += tokens.start[t];
      break;
    }
    if (t == 0) break;  // no whole token within reach
    base += tokens.end[t - 1];
    block_left -= tokens.end[t - 1];
  }
  file_.advance_to(base);
  return v;
}

FreeFormatReader::LineRest FreeFormatReader::skip_rest_of_line() {
  LineRest rest;
  rest.values = slash_seen_ ? 0 : repeats_left_;
  bool comment = slash_seen_;  // after a slash: not values
  bool in_item = false;
  for (int c; (c = file_.get()) != TextFile::kEnd;) {
    if (c == '\n') {
      rest.line_feed = true;
      break;
    }
    rest.carriage_return |= c == '\r';
    switch (kItemBytes[static_cast<char>(c)]) {
      case ItemByte::slash: comment = true; [[fallthrough]];
      case ItemByte::blank:
      case ItemByte::comma: in_item = false; break;
      case ItemByte::other:
        rest.values += !in_item && !comment;
        in_item = true;
        break;
    }
  }
  return rest;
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

FreeFormatReader::Item FreeFormatReader::convert(const NumberText& number, bool real,
                                                 int32_t* integer_out, float* real_out) {
  if (number.empty()) return Item::null;
  if (real) return number.real(RealForm{}, *real_out) ? Item::value : Item::bad;
  return number.int32(*integer_out) ? Item::value : Item::bad;
}

// An item longer than kMaxToken, its first bytes in token_ and the rest
// still in the file: read as it comes, as next() reads a shorter one. A
// repeat count is the digits before the first star, however many.
FreeFormatReader::Item FreeFormatReader::long_item(bool real, int32_t* integer_out,
                                                   float* real_out) {
  expect_separator_ = true;
  NumberText first;  // the whole item, or the count of r*c
  NumberText value;  // the c of r*c
  bool star = false;
  bool digits_only = true;  // every byte before a star a digit
  const auto take = [&](std::string_view piece) {
    for (const char c : piece) {
      if (star) {
        value.add(c);
      } else if (c == '*' && digits_only) {
        star = true;
      } else {
        digits_only = digits_only && c >= '0' && c <= '9';
        first.add(c);
      }
    }
  };
  take(token_);
  file_.take_pieces_until(ends_token, take);
  token_ += "...";  // the text kept for a message, marked as cut
  if (!star) return convert(first, real, integer_out, real_out);
  int32_t count = 0;
  if (!first.int32(count) || count <= 0) return Item::bad;
  long_repeated_ = value;
  repeated_is_long_ = true;
  repeats_left_ = count - 1;
  return convert(long_repeated_, real, integer_out, real_out);
}

FreeFormatReader::Item FreeFormatReader::next(bool real, int32_t* integer_out, float* real_out) {
  if (slash_seen_) return Item::slash;
  if (repeats_left_ > 0) {
    --repeats_left_;
    return repeated_is_long_ ? convert(long_repeated_, real, integer_out, real_out)
                             : convert(repeated_, real, integer_out, real_out);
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
  if (!file_.take_until(token_, kMaxToken, ends_token))
    return long_item(real, integer_out, real_out);
  expect_separator_ = true;

  // r*c and r*: a positive repeat count, then the value or nothing.
  const size_t star = token_.find('*');
  if (star != std::string::npos && star > 0 && token_.find_first_not_of("0123456789") == star) {
    int32_t count = 0;
    if (!parse_int32(std::string_view(token_).substr(0, star), count) || count <= 0)
      return Item::bad;
    repeated_ = token_.substr(star + 1);
    repeated_is_long_ = false;
    repeats_left_ = count - 1;
    return convert(repeated_, real, integer_out, real_out);
  }
  return convert(token_, real, integer_out, real_out);
}

}  // namespace bdt
