/*
 * Finds texts for floats by proposing and testing. exact_text rounds a value to one digit, then
 * two, up to nine, lists the ways to write each decimal, and keeps the first text that read_back
 * returns with the same bits. Since read_back runs the program's own reader, that reader has the
 * last word, and a proposed spelling may be wrong without harm. nearest_spellable walks from float
 * to float and asks exact_text about each one.
 */
#include "exchange/field_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace bdt::exchange {
namespace {

// value = digits × 10^exponent; digits without leading or trailing zeros.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// One digit is kept, so the digit string never becomes empty.
void strip_trailing_zeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
}

// The decimal of `significant` digits nearest `value` (finite, nonzero).
Decimal nearest_decimal(float value, int significant) {
  char text[64];
  // The precision counts digits after the point, hence one less than the significant digits:
  // 0.0125 at three digits gives 1.25e-02.
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, significant - 1)
          .ptr;
  Decimal d;
  const char* p = text;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  const int power = std::atoi(p + 1);
  // The digits are now read as a whole number, so the power drops by the digits behind the point:
  // 1.25e-02 becomes 125 with exponent -2 - 2 = -4.
  d.exponent = power - (significant - 1);
  strip_trailing_zeros(d);
  return d;
}

// The decimal one unit of the last of `significant` digits away.
std::optional<Decimal> neighbour(Decimal d, int significant, int step) {
  // Puts back the zeros that were stripped, so that a step has the right size: 0.5 at three digits
  // is 500 × 10^-3, and its upper neighbour is 0.501, not 0.6.
  while (static_cast<int>(d.digits.size()) < significant) {
    d.digits += '0';
    --d.exponent;
  }
  uint64_t n = std::strtoull(d.digits.c_str(), nullptr, 10);
  // One step below 1 would be zero, which has no significant digits.
  if (step < 0 && n == 1) return std::nullopt;
  n = step < 0 ? n - 1 : n + 1;
  d.digits = std::to_string(n);
  if (static_cast<int>(d.digits.size()) > significant) {  // 999 + 1
    d.digits.pop_back();
    ++d.exponent;
  }
  if (static_cast<int>(d.digits.size()) < significant) return std::nullopt;  // 100 - 1
  strip_trailing_zeros(d);
  return d;
}

std::string zeros(int count) {
  return std::string(static_cast<size_t>(count > 0 ? count : 0), '0');
}

// Without the letter the sign alone marks where the exponent starts, so a plus must be written
// too; after E it is left out to save a column.
std::string exponent_text(int e, bool letter) {
  const std::string magnitude = std::to_string(e < 0 ? -e : e);
  if (letter) return (e < 0 ? "E-" : "E") + magnitude;
  return (e < 0 ? "-" : "+") + magnitude;
}

// The spellings of `d` the reader takes, in order of preference: plain
// decimals, the scientific forms, then those that rely on implied decimals.
std::vector<std::string> spellings(const Decimal& d, int implied_decimals) {
  const std::string sign = d.negative ? "-" : "";
  const int k = static_cast<int>(d.digits.size());
  const int q = d.exponent;
  std::vector<std::string> out;
  // With digits 125, exponent 1 gives "1250.", exponent -2 gives "1.25", and exponent -5 gives
  // "0.00125", then ".00125", which is one column shorter.
  if (q >= 0) {
    out.push_back(sign + d.digits + zeros(q) + ".");
  } else if (-q < k) {
    out.push_back(sign + d.digits.substr(0, static_cast<size_t>(k + q)) + "." +
                  d.digits.substr(static_cast<size_t>(k + q)));
  } else {
    out.push_back(sign + "0." + zeros(-q - k) + d.digits);
    out.push_back(sign + "." + zeros(-q - k) + d.digits);
  }
  // For 125 × 10^-5 this and the next loops propose 1.25E-3, .125E-2 and 125.E-5, each also
  // without the letter. A single digit leaves nothing behind the point.
  const std::string scientific = sign + d.digits.substr(0, 1) + "." + d.digits.substr(1);
  for (const bool letter : {true, false})
    out.push_back(scientific + exponent_text(q + k - 1, letter));
  for (const bool letter : {true, false}) {
    out.push_back(sign + "." + d.digits + exponent_text(q + k, letter));
    out.push_back(sign + d.digits + "." + exponent_text(q, letter));
  }
  // No point: the digits carry `implied_decimals` fraction digits.
  const int shift = q + implied_decimals;
  // With five implied decimals, 1.25 (125 × 10^-2) has shift 3 and is written 125000; the form
  // with an exponent is 125E3.
  if (shift >= 0) out.push_back(sign + d.digits + zeros(shift));
  for (const bool letter : {true, false})
    out.push_back(sign + d.digits + exponent_text(shift, letter));
  return out;
}

// Comparing bits keeps 0 and -0 apart, which == would not; all NaNs count as one value.
bool same_float(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

std::optional<std::string> first_reading_back(const std::vector<std::string>& texts, float value,
                                              RealFieldRef field) {
  for (const std::string& text : texts) {
    if (static_cast<int>(text.size()) > field.width()) continue;
    const auto read = read_back(text, field);
    if (read && same_float(*read, value)) return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<float> read_back(std::string_view text, RealFieldRef field) {
  const FixedField& f = field.layout.fields[static_cast<size_t>(field.field - 1)];
  if (static_cast<int>(text.size()) > f.width) return std::nullopt;
  // Field positions and columns count from 1. The line ends at the field's last column, and
  // everything before the text, earlier fields included, is blank.
  const size_t end = static_cast<size_t>(f.first_column - 1 + f.width);
  std::string line(end, ' ');
  line.replace(end - text.size(), text.size(), text);
  FieldValue values[kMaxLastColumn];
  if (read_fixed_fields(line, field.layout, field.field, values)) return std::nullopt;
  return values[field.field - 1].real;
}

std::optional<std::string> exact_text(float value, RealFieldRef field) {
  const int implied = field.layout.fields[static_cast<size_t>(field.field - 1)].implied_decimals;
  // NaN, infinities and zeros have no digits to search for, so each has one fixed text. Zero keeps
  // its sign.
  if (std::isnan(value)) return first_reading_back({"NaN"}, value, field);
  if (std::isinf(value)) return first_reading_back({value < 0 ? "-Inf" : "Inf"}, value, field);
  if (value == 0) return first_reading_back({std::signbit(value) ? "-0." : "0."}, value, field);
  // Nine significant digits tell every float apart; the neighbours of the
  // nearest decimal cover a value whose rounding interval is lopsided (the
  // first float of a binade).
  constexpr int kDigitsForEveryFloat = 9;
  // Going up from one digit makes the first hit the shortest decimal.
  for (int n = 1; n <= kDigitsForEveryFloat; ++n) {
    const Decimal nearest = nearest_decimal(value, n);
    std::vector<Decimal> candidates{nearest};
    for (const int step : {-1, 1})
      if (auto d = neighbour(nearest, n, step)) candidates.push_back(*d);
    // The nearest decimal comes first, so a neighbour is used only when no spelling of the nearest
    // reads back.
    for (const Decimal& d : candidates)
      if (auto text = first_reading_back(spellings(d, implied), value, field)) return text;
  }
  return std::nullopt;
}

// Each direction is checked against its own limit only, so the target is expected to lie within
// [lo, hi]. Either side may come up empty, at its limit or when its steps run out.
std::optional<float> nearest_spellable(float target, float lo, float hi, RealFieldRef field) {
  // Spellable floats lie a few steps apart where any are missing at all.
  constexpr int kMaxSteps = 1 << 14;
  if (target >= lo && target <= hi && exact_text(target, field)) return target;
  std::optional<float> found[2];
  const float limit[2] = {lo, hi};
  const float direction[2] = {-std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::infinity()};
  for (int side = 0; side < 2; ++side) {
    float x = target;
    for (int step = 0; step < kMaxSteps; ++step) {
      x = std::nextafter(x, direction[side]);
      if (side == 0 ? x < limit[0] : x > limit[1]) break;
      if (exact_text(x, field)) {
        found[side] = x;
        break;
      }
      // Infinity has been tried by now, and nextafter would stay on it.
      if (std::isinf(x)) break;
    }
  }
  if (!found[0]) return found[1];
  if (!found[1]) return found[0];
  // The distances are taken in double; on a tie the lower float wins.
  const double below = double{target} - double{*found[0]};
  const double above = double{*found[1]} - double{target};
  return above < below ? found[1] : found[0];
}

}  // namespace bdt::exchange
