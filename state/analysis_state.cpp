/*
 * Defines the shared state blocks once, in zero-initialised static storage.
 */
#include "state/analysis_state.h"

namespace bdt {

Headinfo headinfo;
Treeinfo treeinfo;
Alphadat alphadat;
Inputdat inputdat;
Testinfo testinfo;
Arrdat arrdat;
Arrdat3 arrdat3;
int32_t tree_index[kMaxSets][kMaxEvents];
float tree_combined[kMaxEvents];

}  // namespace bdt

extern "C" {
// C linkage keeps the symbol unmangled, so Fortran's /PAWC/ shares this storage.
float pawc_[bdt::kPawcWords];
}
