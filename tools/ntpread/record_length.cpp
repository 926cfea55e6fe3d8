#include "tools/ntpread/record_length.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "format/big_endian.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/record_store.h"

namespace bdt::ntp {
namespace {

// RZ gives up on lengths where J + LB exceeds this.
constexpr uint64_t kMaxLengthPlusLb = 8703;
constexpr uint32_t kMinCandidate = 32;  // shorter records cannot hold the header

// The file's first bytes as words, enough for every candidate length.
class Prefix {
 public:
  explicit Prefix(const ByteSource& source) {
    const uint64_t want = 8 * (kMaxLengthPlusLb + 1);
    const uint64_t n = std::min<uint64_t>(source.size(), want) / 4;
    words_.resize(n);
    source.read(0, std::as_writable_bytes(std::span<uint32_t>(words_)));
    format::big_endian_to_host(words_);
  }
  // Word `index` (0-based) of the file, if the file has it.
  std::optional<uint32_t> at(uint64_t index) const {
    if (index >= words_.size()) return std::nullopt;
    return words_[index];
  }

 private:
  std::vector<uint32_t> words_;
};

struct Probe {
  bool consistent = false;
  std::string why;  // what failed, for the message when nothing fits
};

// Checks the words of "record 2" for length j: LB in 1..j, word LB+1 = j,
// NRD (the word at LD) times j = LE (word 30).
Probe probe(const Prefix& prefix, uint32_t j) {
  const uint64_t base = j;  // record 2 starts at word j of the file
  auto dir = [&](uint64_t w) { return prefix.at(base + w - 1); };
  const auto ld = dir(format::kDirLd), lb = dir(format::kDirLb), le = dir(format::kDirLe);
  if (!ld || !lb || !le) return {false, "the file is too short to hold record 2"};
  if (*lb < 1 || *lb >= j) return {false, "directory word 25 (LB) = " + std::to_string(*lb)};
  if (j + uint64_t{*lb} > kMaxLengthPlusLb) return {false, "LB + record length too large"};
  const auto lrec = dir(uint64_t{*lb} + format::kBlockRecordLength);
  if (!lrec || *lrec != j) {
    return {false, "directory word LB+1 = " + std::to_string(*lb + 1) + " holds " +
                       (lrec ? std::to_string(*lrec) : std::string("nothing")) +
                       ", not the record length"};
  }
  if (*ld < 1 || *ld > j) return {false, "directory word 24 (LD) = " + std::to_string(*ld)};
  const auto nrd = dir(*ld);
  if (!nrd || uint64_t{*nrd} * j != *le) {
    return {false, "directory records (word LD) x record length does not match word 30 (LE)"};
  }
  return {true, {}};
}

// Record 1 of every HBOOK file is the lock record, all zeros. A file that
// starts otherwise is some other kind of file, not a damaged HBOOK file, and
// the user hears that first.
[[noreturn]] void refuse(const ByteSource& source, const std::string& detail) {
  if (source.size() == 0) throw Error("not an HBOOK file (" + detail + ")");
  std::vector<std::byte> first(std::min<uint64_t>(source.size(), format::kRecordBytes));
  source.read(0, first);
  const bool lock_record =
      std::all_of(first.begin(), first.end(), [](std::byte b) { return b == std::byte{0}; });
  if (!lock_record) throw Error("not an HBOOK file (" + detail + ")");
  throw Error(detail);
}

}  // namespace

uint32_t detect_record_length(const ByteSource& source) {
  if (source.size() < 2 * format::kRecordBytes) {
    refuse(source, "file is " + std::to_string(source.size()) +
                       " bytes, too short for a lock record and a directory record");
  }
  const Prefix prefix(source);
  const Probe ours = probe(prefix, format::kRecordWords);
  if (ours.consistent) return format::kRecordWords;
  for (uint32_t j = kMinCandidate; j < kMaxLengthPlusLb; ++j) {
    if (j != format::kRecordWords && probe(prefix, j).consistent) {
      throw Error("record length is " + std::to_string(j) +
                  " words; only 1024-word records are supported");
    }
  }
  refuse(source,
         "cannot determine the record length: record 2 is not a directory (" + ours.why + ")");
}

}  // namespace bdt::ntp
