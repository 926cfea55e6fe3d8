// bdtgen: writes a treeindex.dat / test.dat pair for bdteval.

#include "tools/cli/run_main.h"
#include "tools/gen/generate.h"
#include "tools/gen/options.h"

int main(int argc, char** argv) {
  using namespace bdt;
  return cli::run_main(gen::kProgram, argc, argv, [](const cli::CommandLine& parsed) {
    const gen::CommandLine cl = gen::read_command_line(parsed);
    // The argument is evaluated first, so both texts are complete before write_files touches the
    // disk; an error while generating leaves the output folder as it was.
    gen::write_files(gen::generate(cl.options), cl.outdir,
                     cl.force ? gen::Existing::replace : gen::Existing::refuse);
    return 0;
  });
}
