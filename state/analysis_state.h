// The analysis state: fixed-size global blocks shared by every procedure of
// the run. All of them are zero at program start and live until it ends;
// nothing here is ever allocated or freed.
//
// The blocks mirror column-major arrays indexed from 1: element (i, j, k) of
// an array dimensioned (A, B, C) is stored here as x[k-1][j-1][i-1], so the
// first index still varies fastest in memory.
#pragma once

#include <cstdint>

namespace bdt {

inline constexpr int32_t kMaxSets = 4;         // tree sets; a run uses set 1
inline constexpr int32_t kMaxTrees = 1000;     // trees per set
inline constexpr int32_t kMaxNodes = 89;       // node records per tree
inline constexpr int32_t kMaxEvents = 110000;  // test events
inline constexpr int32_t kEventVars = 52;      // measured values per event
inline constexpr int32_t kEventWords = 54;     // values, a zero word, the label
inline constexpr int32_t kPawcWords = 1000000;

// Model header, one entry per tree set (13 arrays of 4, 52 words).
struct Headinfo {
  float head_r1[kMaxSets];
  float head_r2[kMaxSets];
  int32_t head_i3[kMaxSets];
  int32_t head_i4[kMaxSets];
  int32_t head_i5[kMaxSets];
  int32_t head_i6[kMaxSets];
  int32_t head_i7[kMaxSets];
  int32_t leaf_num[kMaxSets];  // node records per tree
  int32_t tree_num[kMaxSets];  // trees in the set
  float eps_boost[kMaxSets];
  float ada_boost[kMaxSets];
  float purity_cut[kMaxSets];  // vote threshold
  float boost_mode[kMaxSets];  // exactly -1.0 selects the epsilon-boost line
};

// Node tables, each (node, tree, set) with the node index fastest.
template <typename T>
using NodeArray = T[kMaxSets][kMaxTrees][kMaxNodes];

struct Treeinfo {
  NodeArray<float> purity_lt;  // purity of the daughter below the cut
  NodeArray<float> purity_ge;  // purity of the daughter not below the cut
  NodeArray<int32_t> next_lt;  // daughter below the cut; 0 marks a terminal node
  NodeArray<int32_t> next_ge;  // daughter not below the cut
  NodeArray<float> cut_value;
  NodeArray<int32_t> cut_var;  // event value tested, 1..52
};

struct Alphadat {
  float alpha[kMaxSets][kMaxTrees];  // tree weights (tree, set)
  float alpha_sum;                   // running sum over the trees scored so far
};

struct Inputdat {
  float evt_var[kMaxEvents][kEventWords];  // (value, event); word 53 = 0, 54 = label
};

struct Testinfo {
  int32_t nevt_test;   // events stored
  int32_t nsig_test;   // signal count from the event-file header
  int32_t nbkgd_test;  // background count from the event-file header
};

// Row buffers handed to HFN: ntuple 10 and ntuple 12.
struct Arrdat {
  float ntree, eff, purity, ratio;
};
struct Arrdat3 {
  float ntree, energy, radius, rtowall, boost, signal;
};

extern Headinfo headinfo;
extern Treeinfo treeinfo;
extern Alphadat alphadat;
extern Inputdat inputdat;
extern Testinfo testinfo;
extern Arrdat arrdat;
extern Arrdat3 arrdat3;
extern int32_t tree_index[kMaxSets][kMaxEvents];  // votes of the current tree (event, set)
extern float tree_combined[kMaxEvents];           // boosted scores of the current set

static_assert(sizeof(Headinfo) == 52 * 4);
static_assert(sizeof(Treeinfo) == 6 * 356000 * 4);
static_assert(sizeof(Alphadat) == 4001 * 4);
static_assert(sizeof(Inputdat) == 5940000 * 4);
static_assert(sizeof(Arrdat) == 4 * 4 && sizeof(Arrdat3) == 6 * 4);

}  // namespace bdt

// HBOOK's working store, COMMON /PAWC/ of the Fortran library.
extern "C" float pawc_[bdt::kPawcWords];
