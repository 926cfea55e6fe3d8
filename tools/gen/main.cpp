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
  const bdt::gen::CommandLine cl = bdt::gen::parse_command_line(args);

  switch (cl.action) {
    case bdt::gen::CommandLine::Action::help: std::cout << bdt::gen::usage_text(); return 0;
    case bdt::gen::CommandLine::Action::version:
      std::cout << bdt::version_line("bdtgen") << "\n";
      return 0;
    case bdt::gen::CommandLine::Action::usage_error:
      return bdt::cli::report_usage_error("bdtgen", cl.error);
    case bdt::gen::CommandLine::Action::run: break;
  }

  try {
    bdt::gen::write_files(bdt::gen::generate(cl.options), cl.outdir,
                          cl.force ? bdt::gen::Existing::replace : bdt::gen::Existing::refuse);
  } catch (const std::exception& e) {
    std::cerr << "bdtgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
