#pragma once
// Text of the two input files of bdteval.

#include <cstdint>
#include <string>

#include "tools/gen/event_shapes.h"
#include "tools/gen/fields.h"
#include "tools/gen/model.h"

namespace bdt::gen {

// treeindex.dat: header line, weights lines (10 to a line, one empty line
// for no trees), one fixed-column line per node record.
std::string write_treeindex(const Model& model);

// test.dat: "nsig nbkgd", then one line of 52 values per event, signal first.
// Values in `style` (fields.h).
std::string write_test_events(const EventShapes& shapes, std::uint64_t seed, int signal,
                              int background, const NumberStyle& style = {});

}  // namespace bdt::gen
