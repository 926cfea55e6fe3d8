// Reading throughput of test.dat and treeindex.dat on the full-size case
// (110,000 events, 1000 trees of 89 node records, as bdtgen makes them),
// read from files in a scratch directory as a run reads them:
//   MemoryPass      one pass over the bytes already in memory (the floor)
//   *Reference      the straightforward readers of tests/input/reference
//   *Production     the readers of the program
//   EventForms*/F   the same events written in each form other programs
//                   write (bdtgen --number-form F, and its variants)
// bytes_per_second is of the file's text. Run the whole binary: the rows
// are meant to be read together (the machine is shared; compare ratios).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "bench/scoring/quiet_stdout.h"
#include "input/readers.h"
#include "state/analysis_state.h"
#include "tests/input/reference/reference_readers.h"
#include "tools/gen/generate.h"

namespace bdt::bench {
namespace {

// The full-size pair, written once into a scratch directory that the
// benchmarks run in.
class FullSizeFiles {
 public:
  static const FullSizeFiles& get() {
    static const FullSizeFiles files;
    return files;
  }
  const std::string& events() const { return text_.test; }
  const std::string& model() const { return text_.treeindex; }
  const std::string& dir() const { return dir_; }

 private:
  FullSizeFiles() {
    gen::Options options = events_options();
    options.trees = 1000;
    options.nodes = kMaxNodes;
    text_ = gen::generate(options);
    dir_ = (std::filesystem::temp_directory_path() / "bdteval-readers-XXXXXX").string();
    if (!mkdtemp(dir_.data())) throw std::runtime_error("cannot create a scratch directory");
    gen::write_files(text_, dir_);
    std::filesystem::current_path(dir_);  // the readers take fixed names here
  }
  ~FullSizeFiles() { std::filesystem::remove_all(dir_); }

 public:
  static gen::Options events_options() {
    gen::Options options;
    options.seed = 7;
    options.trees = 0;
    options.signal = 55000;
    options.background = 55000;
    return options;
  }

 private:
  gen::GeneratedFiles text_;
  std::string dir_;
};

// test.dat holds `text` (written when it holds other text).
void use_events(const std::string& text) {
  static const std::string* current = nullptr;
  if (current == &text) return;
  std::ofstream out(kEventFile, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out.flush()) throw std::runtime_error("cannot write test.dat");
  current = &text;
}

// The full-size events written in `style`, made once.
const std::string& events_in(const gen::NumberStyle& style) {
  static std::map<std::tuple<int, char, bool>, std::string> texts;
  const auto key =
      std::make_tuple(static_cast<int>(style.form), style.exponent_letter, style.plus_sign);
  auto found = texts.find(key);
  if (found == texts.end()) {
    FullSizeFiles::get();  // the scratch directory first
    gen::Options options = FullSizeFiles::events_options();
    options.number_style = style;
    found = texts.emplace(key, gen::generate(options).test).first;
  }
  return found->second;
}

void pass_over(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const char c : bytes) sum += static_cast<unsigned char>(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

template <typename Read>
void read_events(benchmark::State& state, Read read) {
  const FullSizeFiles& files = FullSizeFiles::get();
  without_stdout([&] {
    for (auto _ : state) {
      testinfo = {};
      read();
      benchmark::DoNotOptimize(inputdat);
    }
  });
  if (testinfo.nevt_test != 110000) state.SkipWithError("not every event was read");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.events().size()));
}

template <typename Read>
void read_model(benchmark::State& state, Read read) {
  const FullSizeFiles& files = FullSizeFiles::get();
  testinfo.nevt_test = 1;  // the checks of the walks are part of the reading
  for (auto _ : state) {
    read();
    benchmark::DoNotOptimize(treeinfo);
  }
  if (headinfo.tree_num[0] != 1000) state.SkipWithError("not every tree was read");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.model().size()));
}

void BM_EventsMemoryPass(benchmark::State& state) {
  pass_over(state, FullSizeFiles::get().events());
}
void BM_EventsReference(benchmark::State& state) {
  use_events(FullSizeFiles::get().events());
  read_events(state, [] { test::reference::readin_dat(); });
}
void BM_EventsProduction(benchmark::State& state) {
  use_events(FullSizeFiles::get().events());
  read_events(state, [] { readin_dat(); });
}

// The forms, named as bdtgen's --number-form, :L for another exponent
// letter, :+ for plus signs.
const std::pair<const char*, gen::NumberStyle> kForms[] = {
    {"e", {gen::NumberForm::e, 0, false}},        {"e:e", {gen::NumberForm::e, 'e', false}},
    {"e:D", {gen::NumberForm::e, 'D', false}},    {"e:+", {gen::NumberForm::e, 0, true}},
    {"list", {gen::NumberForm::list, 0, false}},  {"list:D", {gen::NumberForm::list, 'D', false}},
    {"list:+", {gen::NumberForm::list, 0, true}}, {"g9", {gen::NumberForm::g9, 0, false}},
    {"g9:E", {gen::NumberForm::g9, 'E', false}},  {"g9:D", {gen::NumberForm::g9, 'D', false}},
    {"g9:+", {gen::NumberForm::g9, 0, true}},     {"g6", {gen::NumberForm::g6, 0, false}},
    {"g6:+", {gen::NumberForm::g6, 0, true}},     {"f", {gen::NumberForm::f, 0, false}},
    {"f:+", {gen::NumberForm::f, 0, true}}};

void BM_EventFormsMemoryPass(benchmark::State& state, const gen::NumberStyle& style) {
  pass_over(state, events_in(style));
}
void BM_EventFormsProduction(benchmark::State& state, const gen::NumberStyle& style) {
  const std::string& text = events_in(style);
  use_events(text);
  read_events(state, [] { readin_dat(); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

[[maybe_unused]] const bool kFormsRegistered = [] {
  for (const auto& [name, style] : kForms) {
    benchmark::RegisterBenchmark((std::string("BM_EventFormsMemoryPass/") + name).c_str(),
                                 BM_EventFormsMemoryPass, style)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_EventFormsProduction/") + name).c_str(),
                                 BM_EventFormsProduction, style)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

void BM_ModelMemoryPass(benchmark::State& state) { pass_over(state, FullSizeFiles::get().model()); }
void BM_ModelReference(benchmark::State& state) {
  read_model(state, [] { test::reference::readin_treeindex(1); });
}
void BM_ModelProduction(benchmark::State& state) {
  read_model(state, [] { readin_treeindex(1); });
}

BENCHMARK(BM_EventsMemoryPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsProduction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelMemoryPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelProduction)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bdt::bench

BENCHMARK_MAIN();
