/*
 * Walks an object of 32-bit words bank by bank and records where the data of each one lies,
 * without copying it. Every length is checked against the words that remain before it is used as
 * an index, and each bank's end gives the start of the next. The resulting banks are valid only
 * while the words of the object stay in place.
 */
#include "tools/ntpdump/zebra_banks.h"

#include "tools/ntpdump/ntp_error.h"

namespace bdt::ntp {
namespace {

// Bank image layout relative to the first word of the image.
constexpr uint32_t link_count_offset = 12;  // word 0 low half = NL + 12
constexpr uint64_t fixed_words = 10;        // word 0, next/up/origin, IDs, NL NS ND, status

}  // namespace

void parse_banks(std::span<const uint32_t> object, const std::string& what,
                 std::vector<Bank>& banks) {
  // If a later check throws, `banks` keeps those parsed before the bad one.
  banks.clear();
  auto fail = [&](uint64_t word, const std::string& problem) {
    return Error(what + ", object word " + std::to_string(word + 1) + ": " + problem);
  };
  const uint64_t n = object.size();
  if (n < 3) throw fail(0, "object of " + std::to_string(n) + " words has no header");
  const uint64_t table = object[0], material = object[1];
  if (3 + table + material != n) {
    throw fail(0, "3 + table (" + std::to_string(table) + ") + bank words (" +
                      std::to_string(material) + ") is not the object length " +
                      std::to_string(n));
  }
  // With pos 3, two links and five data words, h is 5, the data fill words 15 to 19 and the next
  // bank starts at 20.
  uint64_t pos = 3 + table;
  while (pos < n) {
    const uint32_t low = object[pos] & 0xFFFF;
    if (low < link_count_offset) throw fail(pos, "bank word 0 has no link count");
    const uint64_t nl = low - link_count_offset;
    if (nl + fixed_words > n - pos) throw fail(pos, "bank header runs past the object");
    const uint64_t h = pos + nl;  // the bank's "next link" word is h + 1
    if (object[h + 6] != nl) {
      throw fail(h + 6, "NL " + std::to_string(object[h + 6]) + " disagrees with word 0 (" +
                            std::to_string(nl) + ")");
    }
    if (object[h + 7] > nl) throw fail(h + 7, "more structural links than links");
    const uint64_t nd = object[h + 8];
    // The header check above keeps this unsigned subtraction from wrapping.
    if (nd > n - pos - nl - fixed_words) {
      throw fail(h + 8, "ND " + std::to_string(nd) + " runs past the object");
    }
    Bank bank;
    bank.hollerith_id = object[h + 5];
    bank.number = object[h + 4];
    bank.links = static_cast<uint32_t>(nl);
    bank.structural_links = object[h + 7];
    bank.data = object.subspan(h + fixed_words, nd);
    banks.push_back(bank);
    pos = h + fixed_words + nd;
  }
}

// The pointer goes into `banks`, so refilling that vector invalidates it.
const Bank* find_bank(const std::vector<Bank>& banks, uint32_t hollerith_id) {
  for (const Bank& b : banks) {
    if (b.hollerith_id == hollerith_id) return &b;
  }
  return nullptr;
}

}  // namespace bdt::ntp
