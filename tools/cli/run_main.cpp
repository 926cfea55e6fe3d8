#include "tools/cli/run_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bdteval/version.h"

namespace bdt::cli {
namespace {

// A help or version text that does not reach its reader is a failure, not
// an answer.
int answer(const Program& program, const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  const std::string name(program.name);
  std::fprintf(stderr, "%s: write error: %s\n", name.c_str(), std::strerror(errno));
  return kFailureStatus;
}

}  // namespace

int run_main(const Program& program, int argc, const char* const* argv, const ToolBody& body) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const std::string name(program.name);
  try {
    const CommandLine cl = parse(args, program.options);
    switch (cl.request) {
      case CommandLine::Request::help: return answer(program, std::string(program.usage));
      case CommandLine::Request::version: return answer(program, version_line(name) + "\n");
      case CommandLine::Request::run: break;
    }
    return body(cl);
  } catch (const UsageError& e) {
    return report_usage_error(name, e.message);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return kFailureStatus;
  }
}

}  // namespace bdt::cli
