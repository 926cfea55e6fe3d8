/*
 * Generates the events and trees as text files in a scratch directory, has the program's readers
 * load them into the global state, then deletes the directory; later calls return at once.
 */
#include "bench/scoring/full_size_inputs.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/scoring/quiet_stdout.h"
#include "input/readers.h"
#include "state/analysis_state.h"
#include "tools/gen/generate.h"

namespace bdt::bench {

void load_full_size_inputs() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;

  bdt::gen::Options options;
  options.seed = 7;
  options.trees = kFullTrees;
  options.nodes = kMaxNodes;
  options.signal = kFullSignal;
  options.background = kFullBackground;

  // mkdtemp replaces the X's in place, so dir holds the real name afterwards.
  std::string dir = (std::filesystem::temp_directory_path() / "bdteval-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) throw std::runtime_error("cannot create a scratch directory");
  bdt::gen::write_files(bdt::gen::generate(options), dir);

  // The readers take fixed names in the current directory.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  without_stdout([] {
    readin_dat();
    readin_treeindex(1);
  });
  // The working directory belongs to the whole process, so it is restored before the scratch one
  // goes.
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
  alphadat.alpha_sum = 0.0f;
}

}  // namespace bdt::bench
