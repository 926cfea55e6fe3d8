// The event reader's fastest way through lists of numbers between blanks,
// on processors with AVX2 and BMI2 (x86-64-v3): a file written by one
// program repeats a few token shapes (which bytes are digits, where the
// point, the exponent letter and the signs stand), so each shape is worked
// out once, from the first token that has it, and kept in a small table.
// A token is then classified sixteen bytes at a time and, when its byte
// classes are those of a kept shape, its digits are gathered into place by
// one byte shuffle and combined in vector lanes; its value is formed as
// m x 10^s, which number_token.h shows to be the correctly rounded float
// or leaves to the exact path.
//
// Whatever is not a kept or keepable shape stops the reading at its token,
// so that the reader's other ways take it: commas, slashes, repeats, words,
// tokens of sixteen bytes or more, values near a midpoint between two floats.
#pragma once

#include <cstdint>
#include <memory>

namespace bdt {

class TokenShapes {
 public:
  TokenShapes();
  ~TokenShapes();
  TokenShapes(const TokenShapes&) = delete;
  TokenShapes& operator=(const TokenShapes&) = delete;

  // Whether this processor has what read_reals needs; without, read_reals
  // reads nothing.
  static bool supported();

  // Reals from p, which lies at a token's start or a blank of a block that
  // has a zero byte at `end` and 80 readable bytes from any byte up to it:
  // the first `count` tokens while each is a number of a shape the table
  // takes, into out[0..]. Returns how many, and where the reading stopped:
  // after the last token read, or at the start of the one it could not
  // take (never past end).
  struct Read {
    int values;
    const char* stop;
  };
  Read read_reals(const char* p, const char* end, float* out, int count);

  // Shapes the table holds now (for tests and measurements).
  int shapes_kept() const;

  struct Shape;  // one entry of the table

 private:
  std::unique_ptr<Shape[]> shapes_;
};

}  // namespace bdt
