/*
 * Radix sorts that move items between two buffers one key byte at a time, lowest byte first. Each
 * pass keeps the order the previous one left among equal bytes, and the final order depends on
 * that. The buffers swap roles after a pass that moves data, so the result can end up in either.
 */
#include "tools/ntpsummary/sort_keys.h"

#include <array>
#include <cstddef>

namespace bdt::summary {

void sort_keys(std::vector<uint32_t>& keys, std::vector<uint32_t>& scratch) {
  const std::size_t n = keys.size();
  if (n < 2) return;
  std::array<std::array<std::size_t, 256>, 4> counts{};
  for (uint32_t key : keys) {
    // Moving keys does not change how many have a given byte, so one read serves all four passes.
    for (unsigned pass = 0; pass < 4; ++pass) ++counts[pass][(key >> (8 * pass)) & 0xFFu];
  }
  scratch.resize(n);
  std::vector<uint32_t>* from = &keys;
  std::vector<uint32_t>* to = &scratch;
  for (unsigned pass = 0; pass < 4; ++pass) {
    std::array<std::size_t, 256>& count = counts[pass];
    const uint32_t first_byte = ((*from)[0] >> (8 * pass)) & 0xFFu;
    if (count[first_byte] == n) continue;  // every key has this byte
    std::size_t offset = 0;
    for (std::size_t& c : count) {
      const std::size_t here = c;
      // Counts become start positions: 2, 0, 3 turn into 0, 2, 2.
      c = offset;
      offset += here;
    }
    for (uint32_t key : *from) (*to)[count[(key >> (8 * pass)) & 0xFFu]++] = key;
    std::swap(from, to);
  }
  // After an odd number of unskipped passes the result lies in scratch.
  if (from != &keys) keys.swap(scratch);
}

std::vector<uint32_t> sorted_order(const std::vector<uint32_t>& keys) {
  // Key in the high half, position in the low half; only the key's bytes
  // are sorted on, so equal keys keep their order.
  std::vector<uint64_t> items(keys.size()), scratch(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    items[i] = (uint64_t{keys[i]} << 32) | static_cast<uint32_t>(i);
  }
  std::vector<uint64_t>* from = &items;
  std::vector<uint64_t>* to = &scratch;
  // Bytes 4 to 7 hold the key; the empty check guards the read of (*from)[0].
  for (unsigned pass = 4; pass < 8 && !items.empty(); ++pass) {
    std::array<std::size_t, 256> count{};
    for (uint64_t item : *from) ++count[(item >> (8 * pass)) & 0xFFu];
    if (count[((*from)[0] >> (8 * pass)) & 0xFFu] == from->size()) continue;
    std::size_t offset = 0;
    for (std::size_t& c : count) {
      const std::size_t here = c;
      c = offset;
      offset += here;
    }
    for (uint64_t item : *from) (*to)[count[(item >> (8 * pass)) & 0xFFu]++] = item;
    std::swap(from, to);
  }
  std::vector<uint32_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = static_cast<uint32_t>((*from)[i]);
  return order;
}

}  // namespace bdt::summary
