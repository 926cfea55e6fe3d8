// Speed of the HBOOK layer: the cost of one HFN, and the rate at which a
// full-size run's file is written compared with writing as many bytes
// sequentially. The files go to $BDTEVAL_BENCH_DIR (default /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format/ntuple_schema.h"
#include "hbook/hbook_layer.h"
#include "hbook_api/hbook_routines.h"

namespace bdt::bench {
namespace {

std::string bench_file(const char* name) {
  const char* dir = std::getenv("BDTEVAL_BENCH_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

// A few thousand distinct rows, cycled, so that generating values costs
// nothing next to HFN.
struct RowPool {
  static constexpr size_t kRows = 4096;
  std::vector<std::array<float, 6>> rows;
  RowPool() : rows(kRows) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (auto& r : rows) {
      for (float& v : r) v = value(rng);
    }
  }
  const float* row(size_t i) const { return rows[i % kRows].data(); }
};
const RowPool pool;

void open_run(const std::string& path, const char* option = "N") {
  hbook_layer_reset();
  const int32_t store = 1000000, lun = 2, nwbuff = 1024;
  hlimit_(&store);
  char pawc[] = "//PAWC";
  hcdir_(pawc, " ", 6, 1);
  int32_t lrec = 1024, istat = 0;
  quest_[9] = 100000;  // the quota for "NQE"
  hropen_(&lun, "RWN", path.c_str(), option, &lrec, &istat, 3, path.size(), std::strlen(option));
  for (const format::NtupleSchema& ntuple : format::kNtuples) {
    const auto nvar = static_cast<int32_t>(ntuple.columns());
    const format::TagFields tags = format::tag_fields(ntuple);
    hbookn_(&ntuple.id, ntuple.title.data(), &nvar, "RWN", &nwbuff, tags.text.data(),
            ntuple.title.size(), 3, format::kTagFieldChars);
  }
}

void close_run() {
  char rwn[] = "//RWN";
  hcdir_(rwn, " ", 5, 1);
  const int32_t all = 0;
  int32_t icycle = 0;
  hrout_(&all, &icycle, " ", 1);
  hrend_("RWN", 3);
}

off_t file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// One HFN of ntuple 12, buffer flushes and record writes included. Fixed
// at 5 million rows: a file of ~125 MB that stays in the default layout.
void BM_AppendRow(benchmark::State& state) {
  const std::string path = bench_file("bench_append.ntp");
  open_run(path);
  const int32_t id = format::kProbabilityNtuple.id;
  size_t i = 0;
  for (auto _ : state) hfn_(&id, pool.row(i++));
  // Timing ends with the loop.
  close_run();
  unlink(path.c_str());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_AppendRow)->Iterations(5000000)->Unit(benchmark::kNanosecond);

// The same with the file on /dev/null: the layer's own cost per row, the
// kernel's work of taking the data left out.
void BM_AppendRowNoDisk(benchmark::State& state) {
  open_run("/dev/null");
  const int32_t id = format::kProbabilityNtuple.id;
  size_t i = 0;
  for (auto _ : state) hfn_(&id, pool.row(i++));
  close_run();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_AppendRowNoDisk)->Iterations(5000000)->Unit(benchmark::kNanosecond);

// The program's largest run: 100 scans of 506 rows of ntuple 10 and
// 110,000 of ntuple 12 (11,050,600 rows, ~271 MB), HROUT and HREND
// included, opened with "NQE" and quota 100,000 as the program plans it
// (the default quota cannot hold it).
void BM_FullSizeRun(benchmark::State& state) {
  const std::string path = bench_file("bench_full.ntp");
  off_t bytes = 0;
  for (auto _ : state) {
    open_run(path, "NQE");
    const int32_t id10 = format::kPerformanceNtuple.id, id12 = format::kProbabilityNtuple.id;
    size_t i = 0;
    for (int scan = 0; scan < 100; ++scan) {
      for (int r = 0; r < 506; ++r) hfn_(&id10, pool.row(i++));
      for (int r = 0; r < 110000; ++r) hfn_(&id12, pool.row(i++));
    }
    close_run();
    state.PauseTiming();
    bytes = file_size(path);
    unlink(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["rows_per_s"] = benchmark::Counter(
      11050600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullSizeRun)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: the same number of bytes written with plain 1 MiB writes.
void BM_SequentialWrite(benchmark::State& state) {
  const std::string path = bench_file("bench_sequential.bin");
  const size_t total = 271327232;  // the full-size run's file
  std::vector<char> chunk(1 << 20, 'x');
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t done = 0; done < total;) {
      const size_t n = std::min(chunk.size(), total - done);
      if (write(fd, chunk.data(), n) != static_cast<ssize_t>(n))
        state.SkipWithError("write failed");
      done += n;
    }
    close(fd);
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total));
}
BENCHMARK(BM_SequentialWrite)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bdt::bench

BENCHMARK_MAIN();
