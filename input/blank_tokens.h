// Stage one of the free-format fast path: where the runs of non-blank bytes
// ("tokens") lie in the bytes from a point of a block. The bytes are
// classified 64 at a time and the token boundaries taken from the masks by
// bit iteration, writing offsets unconditionally, so that no token depends
// on where the one before it ended: stage two (free_format.cpp) converts
// them independently.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "input/byte_masks.h"

namespace bdt {

struct BlankTokens {
  // Tokens found per call at most; a read of more entries takes several.
  static constexpr int kMaxTokens = 64;
  static constexpr int kChunk = 64;
  static constexpr uint32_t kMaxReach = 32 * kChunk;
  // Offsets of the first byte of each token and of the blank after it. The
  // last chunk may add up to 32 tokens past kMaxTokens, and the writes run
  // on up to 16 entries past those found.
  uint32_t start[kMaxTokens + kChunk / 2 + 16];
  uint32_t end[kMaxTokens + kChunk / 2 + 16];
  int found;  // tokens whose blank after them was seen
  // The first `clean` of them hold only the bytes '-' to '9' (a few more
  // might as well, near the first byte of another kind).
  int clean;
  bool single_blanks;  // one blank between each token and the next
};

namespace blank_tokens_detail {

// The bytes that separate tokens: the blanks of free format.
inline constexpr char kBlanks[] = {' ', '\n', '\t', '\r'};

// The blanks of the 64 bytes at p; `plain` tells whether every byte of
// them is a blank or one of '-' to '9' (digits, point, minus, slash).
BDT_SCAN_INLINE uint64_t blank_mask(const char* p, bool& plain) {
  uint64_t mask = 0;
  uint32_t plain_bytes = 0xFFFF;
  for (int part = 0; part < BlankTokens::kChunk / kMaskBytes; ++part) {
    const ByteWindow window(p + part * kMaskBytes);
    const uint32_t blanks = window.equal_to(kBlanks);
    plain_bytes &= blanks | window.minus_to_nine();
    mask |= uint64_t{blanks} << (part * kMaskBytes);
  }
  // The commonest bytes, '-' to '9', first; the other bytes of numbers
  // only where something else occurs.
  if (plain_bytes != 0xFFFF) {
    plain_bytes = 0xFFFF;
    for (int part = 0; part < BlankTokens::kChunk / kMaskBytes; ++part) {
      const ByteWindow window(p + part * kMaskBytes);
      plain_bytes &= static_cast<uint32_t>(mask >> (part * kMaskBytes)) | window.number_bytes();
    }
  }
  plain = plain_bytes == 0xFFFF;
  return mask;
}

// Writes at + (offset of each set bit of `bits`) to out[0..]; returns how
// many. The first eight are written whether or not there are as many, so
// that the common chunk takes no branch per bit.
BDT_SCAN_INLINE int write_offsets(uint32_t at, uint64_t bits, uint32_t* out) {
  const int n = std::popcount(bits);
  for (int i = 0; i < 8; ++i) {
    out[i] = at + static_cast<uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
  }
  for (int i = 8; i < n; i += 8) {
    for (int k = 0; k < 8; ++k) {
      out[i + k] = at + static_cast<uint32_t>(std::countr_zero(bits));
      bits &= bits - 1;
    }
  }
  return n;
}

}  // namespace blank_tokens_detail

// The first `wanted` (at most kMaxTokens) tokens from p, or as many as end
// before p + limit or before the end of the first 64 bytes that hold a byte
// other than a blank or '-' to '9'. p must be at a token's start or at a
// blank; the byte before p + limit must lie in the block (80 bytes readable
// from each). Bytes from p + limit on may be anything: a token is only
// counted once the blank after it is seen before the limit.
BDT_SCAN_INLINE void find_blank_tokens(const char* p, uint32_t limit, int wanted,
                                       BlankTokens& tokens) {
  using namespace blank_tokens_detail;
  // Token starts first. Where single blanks separate the tokens, as they
  // mostly do, each ends just before the next one starts.
  uint64_t blank_before = 1;  // p starts a token unless it is a blank
  uint64_t blank_runs = 0;    // blanks after a blank
  int starts = 0;
  tokens.clean = wanted;
  uint32_t at = 0;
  bool plain = true;
  for (; starts <= wanted && at < limit && plain; at += BlankTokens::kChunk) {
    const uint64_t blanks = blank_mask(p + at, plain);
    // The tokens that ended before these bytes are clean; the scan stops
    // after them, as the bytes that are not plain may well be in a token
    // only the general path reads.
    if (!plain) tokens.clean = starts > 0 ? starts - 1 : 0;
    const uint64_t after_blank = blanks << 1 | blank_before;
    blank_before = blanks >> 63;
    blank_runs |= blanks & after_blank;
    starts += write_offsets(at, ~blanks & after_blank, tokens.start + starts);
  }
  int found = 0;
  tokens.single_blanks = blank_runs == 0;
  if (blank_runs == 0 && starts > 0) {
    const int ends = starts - 1;
    found = ends < wanted ? ends : wanted;
    for (int t = 0; t < found; ++t) tokens.end[t] = tokens.start[t + 1] - 1;
  } else if (starts > 0) {  // the ends from the masks again
    int ends = 0;
    blank_before = 1;
    for (uint32_t again = 0; again < at && ends < wanted; again += BlankTokens::kChunk) {
      const uint64_t blanks = blank_mask(p + again, plain);
      ends += write_offsets(again, blanks & ~(blanks << 1 | blank_before), tokens.end + ends);
      blank_before = blanks >> 63;
    }
    found = ends < wanted ? ends : wanted;
  }
  while (found > 0 && tokens.end[found - 1] >= limit) --found;
  tokens.found = found;
  if (tokens.clean > found) tokens.clean = found;
}

}  // namespace bdt
