#include "format/rz_layout.h"

#include <algorithm>

namespace bdt::format {

namespace {

Layout make_layout(uint32_t quota, bool extended) {
  Layout l;
  l.quota = quota;
  l.format_version = extended ? 1 : 0;
  l.bitmap_words = (quota - 1) / 32 + 1;
  // The header (37 words), the record list and block B need about 50
  // words besides the bitmap; RZ sizes the initial directory from that.
  l.initial_dir_records = (50 + l.bitmap_words - 1) / kRecordWords + 1;
  l.cycle_words = extended ? 7 : 4;
  // RZ extends when a write could leave fewer words than two key words and
  // one cycle entry plus a margin: 2 + 4*4 + 1 and 2 + 4*7 + 1.
  l.extension_threshold = extended ? 31 : 19;
  l.highest_record = quota - 3;
  return l;
}

constexpr int64_t kMaxExtendedQuota = 524288;

}  // namespace

Layout default_layout() { return make_layout(kDefaultQuota, false); }

Layout quota_layout(int64_t requested_quota, bool extended) {
  const int64_t upper = extended ? kMaxExtendedQuota : 65000;
  return make_layout(static_cast<uint32_t>(std::clamp<int64_t>(requested_quota, 100, upper)),
                     extended);
}

}  // namespace bdt::format
