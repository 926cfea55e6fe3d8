// Large pages for the static blocks. A full-size run writes some 60 MB of
// them (the event block, the node tables, the scoring's working blocks);
// faulting that in 4 KiB at a time costs more than reading the text that
// fills the event block (about 16,000 faults). Advised 2 MiB pages take one
// fault each.
#pragma once

#include <cstddef>

namespace bdt {

// Asks the system to back the whole 2 MiB pages inside [start, start +
// bytes) with large pages when they are first touched. Advice only: where
// the system refuses it, or has no such pages, nothing changes but speed.
// Pages touched before the advice keep their size.
void advise_huge_pages(void* start, size_t bytes);

// The advice for all of the program's zero-initialised static storage,
// where every block of the state lies (the linker brackets it with
// __bss_start and _end). A block that a run uses only in part then costs
// at most 2 MiB at each touched spot, so the peak stays below the storage
// itself. Call it first thing in main.
void advise_huge_pages_for_static_blocks();

}  // namespace bdt
