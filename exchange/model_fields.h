// The real fields of a model file by name, for the spelling of their values.
#pragma once

#include "exchange/field_text.h"
#include "input/fixed_columns.h"

namespace bdt::exchange {

inline const RealFieldRef kPurityGeField{node_layout, 1};
inline const RealFieldRef kPurityLtField{node_layout, 2};
inline const RealFieldRef kCutField{node_layout, 6};
// Every weight field has the same form; the first stands for all ten.
inline const RealFieldRef kWeightField{weights_layout, 1};

}  // namespace bdt::exchange
