#include "state/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// Placed by the linker around .bss.
extern "C" char __bss_start[];
extern "C" char _end[];

namespace bdt {

void advise_huge_pages(void* start, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto mask = static_cast<uintptr_t>(page) - 1;
  const auto first = reinterpret_cast<uintptr_t>(start);
  const uintptr_t begin = (first + mask) & ~mask;
  const uintptr_t end = (first + bytes) & ~mask;
  // Cut to whole small pages so that the advice does not reach beyond the
  // range; the system takes large pages only where a whole aligned 2 MiB
  // lies inside it.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

void advise_huge_pages_for_static_blocks() {
  advise_huge_pages(__bss_start, static_cast<size_t>(_end - __bss_start));
}

}  // namespace bdt
