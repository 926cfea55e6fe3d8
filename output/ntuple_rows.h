// The row buffers the program hands to HFN (state/: Arrdat for ntuple 10,
// Arrdat3 for ntuple 12), tied to the ntuples' schema at compile time: one
// float per column, in the order of the tags.
#pragma once

#include <cstddef>

#include "format/ntuple_schema.h"
#include "state/analysis_state.h"

namespace bdt {

constexpr size_t column_offset(const format::NtupleSchema& s, std::string_view tag) {
  return sizeof(float) * s.column(tag);
}

static_assert(sizeof(Arrdat) == sizeof(float) * format::kPerformanceNtuple.columns());
static_assert(offsetof(Arrdat, ntree) == column_offset(format::kPerformanceNtuple, "ntree") &&
              offsetof(Arrdat, eff) == column_offset(format::kPerformanceNtuple, "eff") &&
              offsetof(Arrdat, purity) == column_offset(format::kPerformanceNtuple, "purity") &&
              offsetof(Arrdat, ratio) == column_offset(format::kPerformanceNtuple, "ratio"));

static_assert(sizeof(Arrdat3) == sizeof(float) * format::kProbabilityNtuple.columns());
static_assert(offsetof(Arrdat3, ntree) == column_offset(format::kProbabilityNtuple, "ntree") &&
              offsetof(Arrdat3, energy) == column_offset(format::kProbabilityNtuple, "energy") &&
              offsetof(Arrdat3, radius) == column_offset(format::kProbabilityNtuple, "radius") &&
              offsetof(Arrdat3, rtowall) == column_offset(format::kProbabilityNtuple, "rtowall") &&
              offsetof(Arrdat3, boost) == column_offset(format::kProbabilityNtuple, "boost") &&
              offsetof(Arrdat3, signal) == column_offset(format::kProbabilityNtuple, "signal"));

}  // namespace bdt
