#pragma once
// bdtgen's entry points: options in, the two files' text out.

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/gen/fields.h"

namespace bdt::gen {

inline constexpr int kMaxEvents = 110000;

struct Options {
  std::uint64_t seed = 1;
  int trees = 100;    // 0..1000
  int nodes = 89;     // records per tree, 3..89
  int signal = 1000;  // events; signal + background <= 110000
  int background = 1000;
  double purity_cut = 0.5;  // 0..1, written with 5 decimals
  bool epsilon_boost = false;
  NumberStyle number_style;  // how test.dat's values are written
};

struct GeneratedFiles {
  std::string treeindex;  // text of treeindex.dat
  std::string test;       // text of test.dat
};

// Deterministic: equal options give byte-identical text.
GeneratedFiles generate(const Options& options);

// What write_files does with a treeindex.dat or test.dat already in outdir.
enum class Existing { refuse, replace };

// Writes outdir/treeindex.dat and outdir/test.dat, creating outdir if needed
// but not its parent folders (a mistyped path is not built). Existing inputs
// are replaced only when asked: neither file is written when one is refused.
// Throws std::runtime_error on failure.
void write_files(const GeneratedFiles& files, const std::filesystem::path& outdir,
                 Existing existing = Existing::refuse);

}  // namespace bdt::gen
