#include "hbook/layout.h"

#include <algorithm>

namespace bdt::hbook {

namespace {

Layout make_layout(uint32_t quota, bool extended) {
  Layout l;
  l.quota = quota;
  l.format_version = extended ? format::kFormatExtended : format::kFormatDefault;
  l.bitmap_words = (quota - 1) / 32 + 1;
  // The header (37 words), the record list and block B need about 50
  // words besides the bitmap; RZ sizes the initial directory from that.
  l.initial_dir_records = (50 + l.bitmap_words - 1) / kRecordWords + 1;
  l.cycle_words = format::cycle_words(l.format_version);
  l.extension_threshold = format::extension_threshold(l.format_version);
  l.highest_record = quota - format::kQuotaReserve;
  return l;
}

constexpr uint32_t kExtendedRunQuota = 100000;
constexpr int64_t kMaxExtendedQuota = 524288;

}  // namespace

Layout default_layout() { return make_layout(format::kDefaultQuota, false); }

Layout quota_layout(int64_t requested_quota, bool extended) {
  const int64_t upper = extended ? kMaxExtendedQuota : format::kLargestQuotaFormat0;
  return make_layout(
      static_cast<uint32_t>(std::clamp<int64_t>(requested_quota, format::kSmallestQuota, upper)),
      extended);
}

Layout outgrown_layout(const Layout& current) {
  const int64_t doubled = 2 * static_cast<int64_t>(current.quota);
  return quota_layout(std::max<int64_t>(kExtendedRunQuota, doubled), true);
}

}  // namespace bdt::hbook
