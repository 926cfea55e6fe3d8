// read_throughput FILE: streams every row of every ntuple through the
// reader and reports the rate. A measurement tool, not a test.
#include <chrono>
#include <cstdio>

#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_throughput FILE\n");
    return 2;
  }
  try {
    // The clock starts before the open, so the reported rate covers opening the file as well as
    // streaming its rows.
    const auto start = std::chrono::steady_clock::now();
    const auto file = bdt::ntp::NtupleFile::open(argv[1]);
    uint64_t rows = 0;
    uint32_t checksum = 0;
    for (const auto& nt : file.ntuples()) {
      auto reader = file.rows(nt);
      for (auto row = reader.next(); !row.empty(); row = reader.next()) {
        ++rows;
        // The xor uses each word and is printed at the end, so the compiler cannot drop the reads
        // being timed.
        for (uint32_t w : row) checksum ^= w;
      }
    }
    // Taken before the file is reopened for its size, which keeps that step out of the rate.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::FILE* f = std::fopen(argv[1], "rb");
    std::fseek(f, 0, SEEK_END);
    // Megabytes are decimal: 4096000 bytes print as 4.1 MB.
    const double megabytes = double(std::ftell(f)) / 1e6;
    std::fclose(f);
    std::printf("%llu rows, %.1f MB in %.3f s: %.0f MB/s, %.1f M rows/s (checksum %08x)\n",
                static_cast<unsigned long long>(rows), megabytes, seconds, megabytes / seconds,
                double(rows) / seconds / 1e6, checksum);
  } catch (const bdt::ntp::Error& e) {
    std::fprintf(stderr, "read_throughput: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
