/*
 * Builds the text of both output files in memory, then writes them to a folder as a pair. One set
 * of shapes, made from the seed, feeds both the training and the test sample, so the model meets
 * the same distributions in both. Writing goes in order: make the folder, check both paths against
 * the overwrite policy, write.
 */
#include "tools/gen/generate.h"

#include <stdexcept>

#include "tools/gen/event_shapes.h"
#include "tools/gen/fields.h"
#include "tools/gen/tree_grower.h"
#include "tools/gen/writers.h"
#include "tools/text/whole_file.h"

namespace bdt::gen {

GeneratedFiles generate(const Options& options) {
  const EventShapes shapes = make_event_shapes(options.seed);
  TrainingSetup setup;
  setup.seed = options.seed;
  setup.trees = options.trees;
  setup.nodes = options.nodes;
  // Rounded to the file's 5 decimals before training, so the votes cast while growing trees use
  // the threshold a reader will see: 0.1234567 becomes 0.12346.
  setup.purity_cut = as_written_fixed(options.purity_cut, 5);
  setup.epsilon_boost = options.epsilon_boost;

  GeneratedFiles files;
  files.treeindex = write_treeindex(train_model(shapes, setup));
  files.test = write_test_events(shapes, options.seed, options.signal, options.background,
                                 options.number_style);
  return files;
}

namespace {
// The folder outdir would be created in ("out/" names the folder "out").
std::filesystem::path parent_of(const std::filesystem::path& outdir) {
  // A trailing slash leaves the filename empty, so it is dropped first: "a/b/" gives "a", and
  // "out/" gives ".".
  const std::filesystem::path dir = outdir.has_filename() ? outdir : outdir.parent_path();
  return dir.parent_path().empty() ? std::filesystem::path(".") : dir.parent_path();
}

void make_outdir(const std::filesystem::path& outdir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Follows links, so a link to a folder is accepted as the output folder.
  if (fs::is_directory(outdir, ec)) return;
  if (fs::exists(outdir, ec))
    throw std::runtime_error("cannot create the folder " + outdir.string() +
                             ": something else of that name exists");
  fs::create_directory(outdir, ec);
  if (!ec) return;
  const fs::path parent = parent_of(outdir);
  if (!fs::is_directory(parent, ec))
    throw std::runtime_error("cannot create the folder " + outdir.string() + ": the folder " +
                             parent.string() +
                             " does not exist (only the last folder of OUTDIR is created)");
  throw std::runtime_error("cannot create the folder " + outdir.string() + ": " + ec.message());
}
}  // namespace

void write_files(const GeneratedFiles& files, const std::filesystem::path& outdir,
                 Existing existing) {
  make_outdir(outdir);
  const std::filesystem::path treeindex = outdir / "treeindex.dat";
  const std::filesystem::path test = outdir / "test.dat";
  if (existing == Existing::refuse) {
    for (const auto& path : {treeindex, test}) {
      std::error_code ec;
      // symlink_status does not follow links, so even a dangling link counts as existing. A path
      // whose status cannot be read is refused as well.
      if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
        throw std::runtime_error(path.string() + " already exists; give --force to replace it");
    }
  }
  // Both or neither: a pair of a new model and old events would mislead.
  text::write_whole_files({{treeindex.string(), files.treeindex}, {test.string(), files.test}});
}

}  // namespace bdt::gen
