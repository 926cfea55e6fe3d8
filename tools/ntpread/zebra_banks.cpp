/*
 * Walks an object from front to back and notes each bank's header fields with a view of its data,
 * which find_bank can then search by ID. Sizes come from the object itself, so each is compared
 * with the words still left before it is used to index or advance. The views borrow the object's
 * memory, so it must stay alive and unchanged while the banks are in use.
 */
#include "tools/ntpread/zebra_banks.h"

#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {
namespace {

using namespace format;

}  // namespace

void parse_banks(std::span<const uint32_t> object, const std::string& what,
                 std::vector<Bank>& banks) {
  // If a later bank turns out bad, the ones before it are already in the list when the error is
  // thrown.
  banks.clear();
  auto fail = [&](uint64_t word, const std::string& problem) {
    return Error(what + ", object word " + std::to_string(word + 1) + ": " + problem);
  };
  const uint64_t n = object.size();
  if (n < 3) throw fail(0, "object of " + std::to_string(n) + " words has no header");
  const uint64_t table = object[0], material = object[1];
  if (kObjectHeaderWords + table + material != n) {
    throw fail(0, "3 + table (" + std::to_string(table) + ") + bank words (" +
                      std::to_string(material) + ") is not the object length " + std::to_string(n));
  }
  uint64_t pos = kObjectHeaderWords + table;
  while (pos < n) {
    const uint32_t low = object[pos] & 0xFFFF;
    // The low half of word 0 holds the link count plus a bias; testing it first keeps the
    // subtraction from wrapping.
    if (low < kBankLinkCountBias) throw fail(pos, "bank word 0 has no link count");
    const uint64_t nl = low - kBankLinkCountBias;
    if (nl + kBankFixedWords > n - pos) throw fail(pos, "bank header runs past the object");
    const uint64_t h = pos + nl;  // the bank's "next link" word is h + 1
    if (object[h + kBankLinks] != nl) {
      throw fail(h + kBankLinks, "NL " + std::to_string(object[h + kBankLinks]) +
                                     " disagrees with word 0 (" + std::to_string(nl) + ")");
    }
    if (object[h + kBankStructuralLinks] > nl)
      throw fail(h + kBankStructuralLinks, "more structural links than links");
    const uint64_t nd = object[h + kBankDataWords];
    // This difference cannot wrap, because the header check above showed that nl + kBankFixedWords
    // fits in n - pos.
    if (nd > n - pos - nl - kBankFixedWords) {
      throw fail(h + kBankDataWords, "ND " + std::to_string(nd) + " runs past the object");
    }
    Bank bank;
    bank.hollerith_id = object[h + kBankName];
    bank.number = object[h + kBankNumericId];
    bank.links = static_cast<uint32_t>(nl);
    bank.structural_links = object[h + kBankStructuralLinks];
    bank.data = object.subspan(h + kBankData, nd);
    banks.push_back(bank);
    pos = h + kBankData + nd;
  }
}

// The result points into `banks`, so it is valid only until that vector changes.
const Bank* find_bank(const std::vector<Bank>& banks, uint32_t hollerith_id) {
  for (const Bank& b : banks) {
    if (b.hollerith_id == hollerith_id) return &b;
  }
  return nullptr;
}

}  // namespace bdt::ntp
