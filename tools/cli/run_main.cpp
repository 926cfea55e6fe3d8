#include "tools/cli/run_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "bdteval/version.h"

namespace bdt::cli {
namespace {

// Output that went through the stdio buffer shows a failure (a full disk,
// a closed pipe) only when it is flushed, and some file systems only at the
// close: standard output is closed here and checked, once the tool is done.
bool close_standard_output() {
  const bool failed_before = std::ferror(stdout) != 0;
  const int saved = errno;
  if (std::fclose(stdout) != 0) return false;
  if (failed_before) errno = saved != 0 ? saved : EIO;
  return !failed_before;
}

// The run's status, or a failure when its standard output did not arrive.
int with_output_checked(const Program& program, int status) {
  if (close_standard_output()) return status;
  const std::string name(program.name);
  std::fprintf(stderr, "%s: write error: %s\n", name.c_str(), std::strerror(errno));
  return status == 0 ? kFailureStatus : status;
}

// A help or version text that does not reach its reader is a failure, not
// an answer.
int answer(const Program& program, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return with_output_checked(program, 0);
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
    return with_output_checked(program, body(cl));
  } catch (const UsageError& e) {
    return report_usage_error(name, e.message);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", name.c_str());
    return kFailureStatus;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return kFailureStatus;
  }
}

}  // namespace bdt::cli
