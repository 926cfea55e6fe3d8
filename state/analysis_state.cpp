#include "state/analysis_state.h"

namespace bdt {

Headinfo headinfo;
Treeinfo treeinfo;
Alphadat alphadat;
Inputdat inputdat;
Testinfo testinfo;
Arrdat arrdat;
Arrdat3 arrdat3;
int32_t tree_index[max_sets][max_events];
float tree_combined[max_events];

}  // namespace bdt

extern "C" {
float pawc_[bdt::pawc_words];
}
