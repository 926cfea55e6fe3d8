// The layer's names for the file layouts (format/rz_layout.h).
#pragma once

#include "format/rz_layout.h"

namespace bdt::hbook {

using format::default_layout;
using format::kRecordBytes;
using format::kRecordWords;
using format::Layout;
using format::quota_layout;

}  // namespace bdt::hbook
