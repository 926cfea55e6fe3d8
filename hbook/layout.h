// The layer's names for the file layouts (format/rz_layout.h).
#pragma once

#include "format/rz_layout.h"

namespace hbook {

using bdt::format::default_layout;
using bdt::format::kRecordBytes;
using bdt::format::kRecordWords;
using bdt::format::Layout;
using bdt::format::quota_layout;

}  // namespace hbook
