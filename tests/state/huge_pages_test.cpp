#include "state/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace bdt::test {
namespace {

constexpr size_t kMiB = 1024 * 1024;

// Fresh anonymous memory, unmapped at the end of the test.
class Mapping {
 public:
  explicit Mapping(size_t bytes) : bytes_(bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    start_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
  }
  ~Mapping() {
    if (start_) munmap(start_, bytes_);
  }
  unsigned char* start() const { return start_; }

 private:
  size_t bytes_;
  unsigned char* start_ = nullptr;
};

TEST(HugePages, AdviceOnAnyRangeKeepsEveryByte) {
  const size_t bytes = 8 * kMiB;
  Mapping map(bytes);
  ASSERT_NE(map.start(), nullptr);
  for (size_t i = 0; i < bytes; ++i) map.start()[i] = static_cast<unsigned char>(i * 7 + 1);
  struct Range {
    size_t offset, bytes;
  };
  for (const Range r : {Range{0, 0}, Range{5, 100}, Range{1000, bytes - 4000}, Range{0, bytes},
                        Range{4096, 4096}, Range{3 * kMiB + 17, 2 * kMiB}})
    advise_huge_pages(map.start() + r.offset, r.bytes);
  for (size_t i = 0; i < bytes; ++i)
    ASSERT_EQ(map.start()[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
}

std::string file_text(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The kernel's count of large pages in the mappings that overlap [start,
// start + bytes): advice on part of a mapping splits it.
long anon_huge_kib(const void* start, size_t bytes) {
  std::istringstream smaps(file_text("/proc/self/smaps"));
  const auto first = reinterpret_cast<uintptr_t>(start);
  bool inside = false;
  long kib = 0;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long from = 0, to = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> from >> dash >> to && dash == '-' && fields.get() == ' ') {
      inside = from < first + bytes && first < to;
    } else if (inside && line.rfind("AnonHugePages:", 0) == 0) {
      kib += std::stol(line.substr(14));
    }
  }
  return kib;
}

TEST(HugePages, AdvisedMemoryIsBackedByLargePages) {
  const std::string setting = file_text("/sys/kernel/mm/transparent_hugepage/enabled");
  if (setting.find("[madvise]") == std::string::npos &&
      setting.find("[always]") == std::string::npos)
    GTEST_SKIP() << "this system gives no large pages on request: " << setting;
  // An unaligned start, as a static block has: at least one whole 2 MiB page
  // lies inside 5 MiB wherever they begin.
  const size_t bytes = 8 * kMiB;
  Mapping map(bytes);
  ASSERT_NE(map.start(), nullptr);
  unsigned char* block = map.start() + 3000;
  advise_huge_pages(block, 5 * kMiB);
  std::memset(block, 1, 5 * kMiB);
  EXPECT_GE(anon_huge_kib(block, 5 * kMiB), 2048);
}

}  // namespace
}  // namespace bdt::test
