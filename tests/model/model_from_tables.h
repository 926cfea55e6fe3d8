// A bdt::Model of tree set 1 of the analysis state, as a test filled it.
#pragma once

#include <bdteval/model.h>

#include <cstdint>

namespace bdt::test {

// extra_records: unreachable records appended to every tree (models larger
// than the node tables); repeat: the trees over again that many times (more
// trees than the tables hold).
Model model_of_set1(int32_t extra_records = 0, int32_t repeat = 1);

}  // namespace bdt::test
