// bdtconvert: a tree model written in another library's form.
#include <bdteval/model.h>

#include <string>

#include "exchange/xgboost_json.h"
#include "tools/cli/run_main.h"
#include "tools/text/whole_file.h"

namespace {

constexpr bdt::cli::OptionDef kOptions[] = {{"to", 't', true}};

constexpr std::string_view kUsage =
    "Usage: bdtconvert --to xgboost MODEL OUT.json\n"
    "Write the tree model MODEL (a treeindex.dat) in another library's form.\n"
    "\n"
    "  -t, --to=FORMAT       xgboost: an xgboost JSON model (xgboost 1.7) whose margin\n"
    "                        after t trees (iteration_range=(0, t)) is bdteval's score\n"
    "                        after t trees, bit for bit, for float32 events with NaN\n"
    "                        (missing) and infinite values; base score 0\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "OUT.json is written under a temporary name and renamed into place once it is\n"
    "complete. Exit status: 0 success, 1 the model cannot be read or OUT.json not\n"
    "written, 2 usage error.\n";

const bdt::cli::Program kProgram{"bdtconvert", kUsage, kOptions};

}  // namespace

// run_main hands the parsed command line to the lambda. The form and the operand count are checked
// before the model is loaded, so a usage error thrown here comes before either named file is
// touched.
int main(int argc, char** argv) {
  using namespace bdt;
  return cli::run_main(kProgram, argc, argv, [](const cli::CommandLine& parsed) {
    std::string to;
    // The last --to given wins, since each one overwrites the value before it.
    for (const cli::GivenOption& o : parsed.options)
      if (o.name == "to") to = o.value;
    // An explicitly empty value is reported the same way as a missing option.
    if (to.empty()) throw cli::UsageError{"no output form given (--to xgboost)"};
    if (to != "xgboost") throw cli::UsageError{"--to " + to + ": the forms are: xgboost"};
    if (parsed.operands.size() != 2)
      throw cli::UsageError{"expected MODEL and OUT.json, got " +
                            std::to_string(parsed.operands.size()) + " operands"};
    const Model model = Model::load(parsed.operands[0]);
    // The JSON text is built in full as an argument before the write begins, so a conversion that
    // throws leaves an existing OUT.json as it was.
    text::write_whole_file(parsed.operands[1], exchange::xgboost_json(model));
    return 0;
  });
}
