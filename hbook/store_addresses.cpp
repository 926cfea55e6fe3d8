#include "hbook/store_addresses.h"

#include <algorithm>
#include <iterator>

namespace bdt::hbook {

namespace {

// S(k) is a step function: each row holds the first k of a step and its
// shift. Measured on the real library for every k a run within the layout's
// quota reaches.
struct ShiftStep {
  uint32_t first_k;
  uint32_t shift;
};

constexpr ShiftStep kDefaultShifts[] = {
    {0, 0},        {1, 3221},     {4, 4609},     {5, 5761},     {6, 6913},     {8, 9217},
    {10, 11521},   {12, 13825},   {14, 16129},   {17, 19585},   {20, 23041},   {23, 26497},
    {27, 31105},   {31, 35713},   {36, 41473},   {41, 47233},   {47, 54145},   {54, 62209},
    {62, 71425},   {71, 81793},   {81, 93313},   {92, 105985},  {104, 119809}, {118, 135937},
    {134, 154369}, {152, 175105}, {172, 198145}, {194, 223489},
};
constexpr uint32_t kDefaultShiftsLastK = 215;

constexpr ShiftStep kExtendedShifts[] = {
    {0, 0},        {1, 5269},     {6, 6913},     {8, 9217},     {10, 11521},   {12, 13825},
    {15, 17281},   {18, 20737},   {21, 24193},   {25, 28801},   {29, 33409},   {34, 39169},
    {39, 44929},   {45, 51841},   {52, 59905},   {60, 69121},   {69, 79489},   {79, 91009},
    {90, 103681},  {102, 117505}, {116, 133633}, {132, 152065}, {150, 172801}, {170, 195841},
    {192, 221185}, {217, 249985}, {245, 282241}, {277, 319105}, {313, 360577}, {353, 406657},
    {398, 458497}, {449, 517249}, {506, 582913}, {570, 656641},
};
constexpr uint32_t kExtendedShiftsLastK = 634;

// Base addresses (k = 0) with two initial directory records.
constexpr uint32_t kPawcDirectoryBase = 996179;
constexpr NtupleBankAddresses kNtupleBase[2] = {
    {995065, 994028, 994010},  // ntuple 10
    {993952, 992919, 992897},  // ntuple 12
};
// Each further initial directory record (1024 words plus ZEBRA's bank
// overhead as HBOOK reserves it) sits below HBOOK's banks.
constexpr uint32_t kBaseDropPerDirRecord = 1152;

template <size_t N>
uint32_t lookup(const ShiftStep (&table)[N], uint32_t last_measured_k, uint32_t k) {
  if (k <= last_measured_k) {
    const ShiftStep* step =
        std::upper_bound(std::begin(table), std::end(table), k,
                         [](uint32_t key, const ShiftStep& s) { return key < s.first_k; });
    return std::prev(step)->shift;
  }
  // Beyond the measurements the real library is close to running out of
  // store; continue the last step's average growth, which keeps addresses
  // plausible for readers (they ignore them).
  const ShiftStep& last = table[N - 1];
  const ShiftStep& before = table[N - 2];
  const uint32_t per_k = (last.shift - before.shift) / (last.first_k - before.first_k);
  return last.shift + per_k * (k - last_measured_k);
}

}  // namespace

uint32_t store_shift(const Layout& layout, uint32_t extensions) {
  if (extensions == 0) return 0;
  uint32_t shift = layout.extended() ? lookup(kExtendedShifts, kExtendedShiftsLastK, extensions)
                                     : lookup(kDefaultShifts, kDefaultShiftsLastK, extensions);
  // The first move always clears the whole initial directory plus 1173
  // words; for quotas other than the measured ones this is the only part
  // of S known exactly.
  return std::max(shift, kRecordWords * layout.initial_dir_records + 1173);
}

StoreAddresses store_addresses(const Layout& layout, uint32_t extensions) {
  // A single initial directory record (quota below 1,000) raises the bases.
  const int64_t drop = int64_t{kBaseDropPerDirRecord} * (int64_t{layout.initial_dir_records} - 2) +
                       store_shift(layout, extensions);
  StoreAddresses a;
  // Clamp so that a run far beyond the measured range still writes
  // positive addresses.
  auto lowered = [drop](uint32_t base) {
    return static_cast<uint32_t>(std::max<int64_t>(int64_t{base} - drop, 64));
  };
  a.pawc_directory = lowered(kPawcDirectoryBase);
  for (int i = 0; i < 2; ++i) {
    a.ntuple[i].hidn = lowered(kNtupleBase[i].hidn);
    a.ntuple[i].hcon = lowered(kNtupleBase[i].hcon);
    a.ntuple[i].hlim = lowered(kNtupleBase[i].hlim);
  }
  return a;
}

}  // namespace bdt::hbook
