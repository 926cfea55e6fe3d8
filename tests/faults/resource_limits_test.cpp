// Runs that crash or that the system starves: a crash signal, too little
// memory (ulimit -v), too little stack (ulimit -s). Only SIGKILL may leave
// the temporary file behind, and only a run that completed replaces the
// previous file. Not built with the sanitizers: their runtime takes the
// crash signals itself and maps more address space than any limit here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "tests/faults/fault_run.h"
#include "tests/faults/previous_file.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;
using test::ExampleDir;
using test::kNtuple;
using test::left_over;
using test::PreviousFile;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::IsEmpty;

constexpr int kOutputFailure = 2;
constexpr int kLoaderFailure = 127;  // the dynamic loader could not map a library
constexpr const char* kOutOfMemory =
    "bdteval: out of memory: the run was stopped; trelvander.ntp is left as it was\n";

// A crash dumps no core into the folder the run leaves.
class NoCoreFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
};
const auto* const no_core_files = ::testing::AddGlobalTestEnvironment(new NoCoreFiles);

TEST(CrashSignals, RemoveTheTemporaryFile) {
  const struct {
    const char* what;
    int signal_number;
  } cases[] = {
      {"segmentation fault", SIGSEGV}, {"bus error", SIGBUS},       {"arithmetic fault", SIGFPE},
      {"illegal instruction", SIGILL}, {"abort", SIGABRT},          {"trap", SIGTRAP},
      {"bad system call", SIGSYS},     {"real-time", SIGRTMIN + 3}, {"power failure", SIGPWR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExampleDir dir;
    const PreviousFile previous(dir.file(kNtuple));
    test::StartedRun run(dir.path(), true);  // stops in its scoring until finish()
    ASSERT_NE(test::wait_for_temporary(dir.path(), run), "")
        << "the run ended before it made its file";
    run.kill(c.signal_number);
    const auto r = run.finish();
    EXPECT_EQ(r.status, 128 + c.signal_number) << r.err;
    previous.expect_untouched(dir.file(kNtuple));
    EXPECT_THAT(left_over(dir.path()), IsEmpty()) << "the temporary file was not removed";
  }
}

// The inputs of a run: the bundled example, or a folder of generated ones.
struct Inputs {
  std::string dir;            // empty: the example
  std::string complete_file;  // what a complete run writes (its dates aside)
};

// A run under `setup`: whatever ends it, the previous file is kept unless
// the run completed, and nothing else is left. Returns its result.
test::ProgramResult run_limited(const Inputs& inputs, const std::string& setup) {
  ExampleDir dir;
  if (!inputs.dir.empty()) {
    for (const char* input : {"treeindex.dat", "test.dat"}) {
      fs::remove(dir.file(input));
      fs::create_symlink(fs::path(inputs.dir) / input, dir.file(input));
    }
  }
  const PreviousFile previous(dir.file(kNtuple));
  const auto r = test::run_bdteval(dir.path(), setup);
  if (r.status == 0) {
    test::ScratchDir reference;
    reference.write(kNtuple, inputs.complete_file);
    EXPECT_EQ(fs::file_size(dir.file(kNtuple)), inputs.complete_file.size());
    EXPECT_EQ(test::listing(dir.file(kNtuple)), test::listing(reference.file(kNtuple)));
  } else {
    previous.expect_untouched(dir.file(kNtuple));
  }
  EXPECT_THAT(left_over(dir.path()), IsEmpty()) << setup << "\n" << r.err;
  return r;
}

// Below the address space of the program's fixed blocks the system cannot
// start it at all (the loader says so, or the kernel ends it with SIGSEGV
// before it runs); just above, it starts but cannot get what the run
// allocates: one line and status 2, never an abort. Searched for: the
// least limit under which the run completes, then the limits just below.
void expect_clean_out_of_memory(const Inputs& inputs) {
  const auto limited = [&](long kib) {
    return run_limited(inputs, "ulimit -v " + std::to_string(kib));
  };
  long fails = 16 << 10, completes = 4 << 20;  // KiB
  ASSERT_EQ(limited(completes).status, 0);
  while (completes - fails > 256) {
    const long mid = (fails + completes) / 2;
    (limited(mid).status == 0 ? completes : fails) = mid;
  }
  int clean_failures = 0;
  for (long kib = completes - 256; kib >= completes - 4096; kib -= 256) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const auto r = limited(kib);
    EXPECT_THAT(r.status, AnyOf(Eq(0), Eq(kOutputFailure), Eq(kLoaderFailure), Eq(128 + SIGSEGV)))
        << r.err;
    if (r.status == kOutputFailure) {
      EXPECT_EQ(r.err, kOutOfMemory);
      ++clean_failures;
    }
  }
  EXPECT_GT(clean_failures, 0) << "no limit let the run start and then run out of memory";
}

TEST(MemoryLimits, TooLittleAddressSpaceEndsTheRunCleanly) {
  expect_clean_out_of_memory({"", test::reference_ntuple_file()});
}

// A larger run (1000 trees, 20,000 events) allocates late, its file long
// open: an allocation that fails there must not let the layer's own
// clean-up speak too. Label "long" (runs of a fifth of a second).
TEST(MemoryLimitsLong, TooLittleAddressSpaceEndsALargerRunCleanly) {
  test::ScratchDir inputs;
  const auto gen = test::run_program({BDTGEN_BIN, "--seed", "5", "--trees", "1000", "--nodes", "89",
                                      "--signal", "10000", "--background", "10000", inputs.path()},
                                     "");
  ASSERT_EQ(gen.status, 0) << gen.err;
  const auto complete = test::run_bdteval(inputs.path());
  ASSERT_EQ(complete.status, 0) << complete.err;
  expect_clean_out_of_memory({inputs.path(), inputs.read(kNtuple)});
  fs::remove(inputs.file(kNtuple));
}

// Too little stack: the run may overflow it anywhere, its temporary file
// made or not; the handler that removes the file has a stack of its own.
TEST(StackLimits, OverflowLeavesNothingBehind) {
  for (int kib = 12; kib <= 20; ++kib) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("ulimit -s " + std::to_string(kib));
      const auto r =
          run_limited({"", test::reference_ntuple_file()}, "ulimit -s " + std::to_string(kib));
      EXPECT_THAT(r.status, AnyOf(Eq(0), Eq(128 + SIGSEGV))) << r.err;
    }
  }
}

}  // namespace
}  // namespace bdt
