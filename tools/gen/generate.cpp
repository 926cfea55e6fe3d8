#include "tools/gen/generate.h"

#include <fstream>
#include <stdexcept>

#include "tools/gen/event_shapes.h"
#include "tools/gen/fields.h"
#include "tools/gen/tree_grower.h"
#include "tools/gen/writers.h"

namespace bdtgen {

GeneratedFiles generate(const Options& options)
{
    const EventShapes shapes = make_event_shapes(options.seed);
    TrainingSetup setup;
    setup.seed = options.seed;
    setup.trees = options.trees;
    setup.nodes = options.nodes;
    setup.purity_cut = as_written_fixed(options.purity_cut, 5);
    setup.epsilon_boost = options.epsilon_boost;

    GeneratedFiles files;
    files.treeindex = write_treeindex(train_model(shapes, setup));
    files.test = write_test_events(shapes, options.seed, options.signal, options.background);
    return files;
}

namespace {
void write_one(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}
}  // namespace

void write_files(const GeneratedFiles& files, const std::filesystem::path& outdir)
{
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    if (ec) throw std::runtime_error("cannot create " + outdir.string() + ": " + ec.message());
    write_one(outdir / "treeindex.dat", files.treeindex);
    write_one(outdir / "test.dat", files.test);
}

}  // namespace bdtgen
