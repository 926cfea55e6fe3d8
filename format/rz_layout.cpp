#include "format/rz_layout.h"

#include <algorithm>

namespace bdt::format {

namespace {

Layout make_layout(uint32_t quota, bool extended) {
  Layout l;
  l.quota = quota;
  l.format_version = extended ? kFormatExtended : kFormatDefault;
  l.bitmap_words = (quota - 1) / 32 + 1;
  // The header (37 words), the record list and block B need about 50
  // words besides the bitmap; RZ sizes the initial directory from that.
  l.initial_dir_records = (50 + l.bitmap_words - 1) / kRecordWords + 1;
  l.cycle_words = cycle_words(l.format_version);
  l.extension_threshold = extension_threshold(l.format_version);
  l.highest_record = quota - kQuotaReserve;
  return l;
}

constexpr int64_t kMaxExtendedQuota = 524288;

}  // namespace

Layout default_layout() { return make_layout(kDefaultQuota, false); }

Layout quota_layout(int64_t requested_quota, bool extended) {
  const int64_t upper = extended ? kMaxExtendedQuota : kLargestQuotaFormat0;
  return make_layout(
      static_cast<uint32_t>(std::clamp<int64_t>(requested_quota, kSmallestQuota, upper)), extended);
}

}  // namespace bdt::format
