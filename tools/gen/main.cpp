// bdtgen: writes a treeindex.dat / test.dat pair for bdteval.

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "bdteval/version.h"
#include "tools/cli/gnu_options.h"
#include "tools/gen/generate.h"
#include "tools/gen/options.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bdtgen::CommandLine cl = bdtgen::parse_command_line(args);

  switch (cl.action) {
    case bdtgen::CommandLine::Action::help: std::cout << bdtgen::usage_text(); return 0;
    case bdtgen::CommandLine::Action::version:
      std::cout << bdt::version_line("bdtgen") << "\n";
      return 0;
    case bdtgen::CommandLine::Action::usage_error:
      return bdt::cli::report_usage_error("bdtgen", cl.error);
    case bdtgen::CommandLine::Action::run: break;
  }

  try {
    bdtgen::write_files(bdtgen::generate(cl.options), cl.outdir,
                        cl.force ? bdtgen::Existing::replace : bdtgen::Existing::refuse);
  } catch (const std::exception& e) {
    std::cerr << "bdtgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
