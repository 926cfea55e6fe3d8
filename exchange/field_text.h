// Decimal texts for the real fields of a model file, chosen so that the
// program's own fixed-column reader gives back exactly the float meant.
//
// A field of 12 columns cannot spell every float in the classic E12.5 form
// (five significant digits), but the reader also takes plain decimals, a
// bare signed exponent (`1.2345678-5`) and, without a point, implied
// decimals: among those spellings one of at most the field's width almost
// always reads back bit for bit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input/fixed_columns.h"

namespace bdt::exchange {

// A real field of a layout, by its 1-based position.
struct RealFieldRef {
  const FixedLayout& layout;
  int field;
  int width() const { return layout.fields[static_cast<size_t>(field - 1)].width; }
};

// What the program's reader makes of `text` right-aligned in the field;
// nullopt when the field refuses it.
std::optional<float> read_back(std::string_view text, RealFieldRef field);

// The text (no blanks, at most the field's width) that the field reads back
// as `value` bit for bit (any NaN as a NaN), with the fewest significant
// digits, a plain decimal where one fits; nullopt when no text fits.
std::optional<std::string> exact_text(float value, RealFieldRef field);

// The float nearest `target` within [lo, hi] that exact_text can spell,
// looked for a bounded number of steps either side; nullopt if none.
std::optional<float> nearest_spellable(float target, float lo, float hi, RealFieldRef field);

}  // namespace bdt::exchange
